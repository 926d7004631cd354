#include "app/App.hpp"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "app/Desktop.hpp"
#include "app/FramePacer.hpp"
#include "app/Icon.hpp"
#include "app/InputScript.hpp"
#include "app/NetDuel.hpp"
#include "app/Options.hpp"
#include "app/Recorder.hpp"
#include "app/TapAim.hpp"
#include "app/TraceFile.hpp"
#include "app/VirtualPads.hpp"
#include "engine/audio/AudioManager.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Escape.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Ui.hpp"
#include "game/ui/Main_Net.hpp"
#include "game/versus/PlhakKey.hpp"
#include "lab/Lab.hpp"

namespace mergeduel {

namespace {

constexpr float kHeadlessFrame = 1.0f / 75.0f;
constexpr std::uint64_t kHeadlessDefaultFrames = 750;  // 10 s of play when neither --frames nor --input says

// A failure that decides the exit status: one line on standard error whatever the log level, and in the trace.
void ReportFailure(const std::string& reason) {
  const std::string line = eng::OneLine(reason);
  std::fprintf(stderr, "mergeduel: %s\n", line.c_str());
  eng::Trace::Emit("log", eng::JsonFields().Add("text", line));
}

// Applies the script's events of one frame, before that frame runs.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(const InputScript& script) : script_(script) {}

  // This frame's length from a `dt` line of the last Apply, if it had one.
  std::optional<float> frameLength() const { return frameLength_; }

  // Returns false if a tap was refused (no such object, or a player could not press it).
  bool Apply(std::uint64_t frame, eng::InputSystem& input) {
    bool ok = true;
    frameLength_.reset();
    // Keys and buttons that a line pressed and released are let go a frame later.
    for (auto& [release, due] : pendingReleases_) {
      if (due == frame) input.Feed(release);
    }
    std::erase_if(pendingReleases_, [&](const auto& p) { return p.second == frame; });
    if (pendingTapUp_ == frame) {
      input.Feed(eng::RawInput::Of(Raw::PointerUp));
      pendingTapUp_ = 0;
    }
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
      const InputEvent& ev = script_.events[next_++];
      switch (ev.kind) {
        case InputEvent::Kind::Down:
        case InputEvent::Kind::Move:
          FeedPointer(input, ev.kind == InputEvent::Kind::Down ? Raw::PointerDown : Raw::PointerMove, {ev.x, ev.y});
          break;
        case InputEvent::Kind::Up:
          input.Feed(eng::RawInput::Of(Raw::PointerUp));
          break;
        case InputEvent::Kind::Tap: {
          eng::Scene* scene = eng::Engine::Get().scene();
          const TapAim aim = scene ? AimTap(*scene, ev.name) : TapAim{};
          if (!aim.ok) {
            // Refused: the press is not made.
            ReportFailure(fmt::format("input line {}: {}", ev.line, aim.error));
            ok = false;
            break;
          }
          input.Feed(eng::RawInput::Pointer(Raw::PointerMove, aim.at));
          input.Feed(eng::RawInput::Pointer(Raw::PointerDown, aim.at));
          pendingTapUp_ = frame + 1;
          break;
        }
        case InputEvent::Kind::Key:
          input.Feed(eng::RawInput::Keyed(Raw::KeyDown, ev.key));
          pendingReleases_.emplace_back(eng::RawInput::Keyed(Raw::KeyUp, ev.key), frame + 1);
          break;
        default:
          ApplyRecorded(ev, frame, input);
          break;
      }
    }
    return ok;
  }

 private:
  using Raw = eng::RawInput::Kind;
  // Reference positions are placed on screen as the frame applies them, after any resize before them.
  static void FeedPointer(eng::InputSystem& input, Raw kind, eng::Vec2 reference) {
    eng::RawInput raw = eng::RawInput::Pointer(kind, reference);
    raw.reference = true;
    input.Feed(raw);
  }
  void ApplyRecorded(const InputEvent& ev, std::uint64_t frame, eng::InputSystem& input);

  const InputScript& script_;
  std::size_t next_ = 0;
  std::optional<float> frameLength_;
  std::uint64_t pendingTapUp_ = 0;
  std::vector<std::pair<eng::RawInput, std::uint64_t>> pendingReleases_;
};

void ScriptPlayer::ApplyRecorded(const InputEvent& ev, std::uint64_t frame, eng::InputSystem& input) {
  switch (ev.kind) {
    case InputEvent::Kind::KeyDown:
      input.Feed(eng::RawInput::Keyed(Raw::KeyDown, ev.key));
      break;
    case InputEvent::Kind::KeyUp:
      input.Feed(eng::RawInput::Keyed(Raw::KeyUp, ev.key));
      break;
    case InputEvent::Kind::Pad:
      input.Feed(eng::RawInput::Pad(Raw::PadDown, ev.code, 0, ev.pad));
      pendingReleases_.emplace_back(eng::RawInput::Pad(Raw::PadUp, ev.code, 0, ev.pad), frame + 1);
      break;
    case InputEvent::Kind::PadDown:
      input.Feed(eng::RawInput::Pad(Raw::PadDown, ev.code, 0, ev.pad));
      break;
    case InputEvent::Kind::PadUp:
      input.Feed(eng::RawInput::Pad(Raw::PadUp, ev.code, 0, ev.pad));
      break;
    case InputEvent::Kind::PadAxis:
      input.Feed(eng::RawInput::Pad(Raw::PadAxis, ev.code, ev.value, ev.pad));
      break;
    case InputEvent::Kind::FocusOut:
      input.Feed(eng::RawInput::Of(Raw::FocusOut));
      break;
    case InputEvent::Kind::FocusIn:
      input.Feed(eng::RawInput::Of(Raw::FocusIn));
      break;
    case InputEvent::Kind::Text:
      input.Feed(eng::RawInput::Typed(ev.name));
      break;
    case InputEvent::Kind::Window:
      input.Feed(eng::RawInput::Size(ev.value, ev.value2));
      break;
    case InputEvent::Kind::Dt:
      frameLength_ = ev.seconds;
      break;
    default:
      break;  // `end` is read by the run loop
  }
}

// The frame's length as the recording writes it down, which the frame then uses.
float FrameLength(Recorder* recorder, std::uint64_t frame, float dt) {
  return recorder ? recorder->BeginFrame(frame, dt) : dt;
}

// Frame times of a run in a window, in bins of 0.1 ms up to 100 ms (longer ones in the last), summed up in
// the debug log when the run ends: how long from one frame's start to the next, and how much of it the
// frame's own work took (the rest is waiting for the next frame's time).
class FrameTimes {
 public:
  void Add(double interval, double work) {
    ++intervals_[Bin(interval)];
    ++work_[Bin(work)];
    ++count_;
    if (interval > 1.0 / 60.0) ++slow_;
  }
  void Log(const eng::Renderer::PresentStats& presents) const {
    if (count_ == 0) return;
    eng::Log::Debug(
        "frame times: {} frames, from one to the next median {:.1f} ms, 99th percentile {:.1f} ms, {} over "
        "16.7 ms ({:.2f} %); work median {:.1f} ms, 99th percentile {:.1f} ms; sent to the display: {} whole, "
        "{} in parts, {} nothing, {:.0f} pixels a frame",
        count_, Percentile(intervals_, 0.5), Percentile(intervals_, 0.99), slow_,
        100.0 * static_cast<double>(slow_) / static_cast<double>(count_), Percentile(work_, 0.5),
        Percentile(work_, 0.99), presents.whole, presents.partial, presents.none,
        static_cast<double>(presents.pixels) / static_cast<double>(count_ + 1));
  }

 private:
  static constexpr std::size_t kBins = 1001;
  using Bins = std::array<std::uint32_t, kBins>;
  static std::size_t Bin(double seconds) {
    return static_cast<std::size_t>(std::clamp(seconds * 1e4, 0.0, static_cast<double>(kBins - 1)));
  }
  // The upper edge of the bin in which the share `p` of all frames is reached, in milliseconds.
  double Percentile(const Bins& bins, double p) const {
    const auto want = static_cast<std::uint64_t>(std::ceil(p * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBins; ++i) {
      seen += bins[i];
      if (seen >= want) return static_cast<double>(i + 1) / 10.0;
    }
    return static_cast<double>(kBins) / 10.0;
  }
  Bins intervals_{};
  Bins work_{};
  std::uint64_t count_ = 0;
  std::uint64_t slow_ = 0;
};

int Fail(const std::string& reason, int status) {
  std::fprintf(stderr, "mergeduel: %s\n", eng::OneLine(reason).c_str());
  return status;
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: it calls back once a display frame, and the game runs as many frames of exactly
// 1/75 s as the time since then holds. Every frame has the headless length whatever the display's rate, so a
// seeded run plays as it does headless. `frame(n)` runs frame n and says whether it was the last; `finish`
// then ends the run and the page is told its status. Never returns: the stack stays as it is for the loop.
[[noreturn]] void RunBrowserLoop(std::function<bool(std::uint64_t)> frame, std::function<int()> finish) {
  struct Loop {
    std::function<bool(std::uint64_t)> frame;
    std::function<int()> finish;
    std::uint64_t next = 1;
    double last = -1.0;
    double owed = 0.0;  // seconds of game not yet run
  };
  static Loop loop;
  loop.frame = std::move(frame);
  loop.finish = std::move(finish);
  emscripten_set_main_loop_arg(
      [](void*) {
        constexpr double kStep = kHeadlessFrame;
        constexpr int kMostPerCall = 4;  // a tab in the background comes back to play, not to catch up
        const double now = emscripten_get_now() / 1000.0;
        loop.owed += loop.last < 0 ? kStep : std::min(now - loop.last, kMostPerCall * kStep);
        loop.last = now;
        for (int n = 0; n < kMostPerCall && loop.owed >= kStep * 0.5; ++n) {
          loop.owed -= kStep;
          if (loop.frame(loop.next++)) {
            emscripten_cancel_main_loop();
            const int status = loop.finish();
            EM_ASM(
                {
                  if (Module.onGameEnd) Module.onGameEnd($0);
                },
                status);
            return;
          }
        }
      },
      nullptr, 0, 1);
  std::abort();  // not reached: the call above unwinds to the browser
}
#endif

}  // namespace

int RunApp(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "lab") {
    // The lab starts its workers from this same program file.
    return RunLab(eng::platform::ProgramFile(), std::vector<std::string>(argv + 2, argv + argc));
  }
  if (argc >= 2 && std::string_view(argv[1]) == "icon") {
    return RunIcon(std::vector<std::string>(argv + 2, argv + argc));
  }
  AppOptions options;
  std::string out, error;
  switch (ParseOptions(argc, argv, options, out, error)) {
    case ParseOutcome::ExitOk:
      std::fputs(out.c_str(), stdout);
      return 0;
    case ParseOutcome::ExitError:
      return Fail(error, 2);
    case ParseOutcome::Run:
      break;
  }
  eng::Log::SetLevel(options.logLevel);
  if (options.debugKeys) PlhakKey::Enable(true);

  // Everything that can be refused is checked before anything starts.
  InputScript script;
  if (options.input) {
    // Opening a named pipe would wait for a writer, and a device never ends.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*options.input, ec)) {
      return Fail(fmt::format("--input: {} is not a regular file", options.input->string()), 2);
    }
    std::ifstream in(*options.input, std::ios::binary);
    if (!in) return Fail(fmt::format("--input: cannot read {}", options.input->string()), 2);
    if (!ParseInputScript(in, script, error)) {
      return Fail(fmt::format("--input: {}: {}", options.input->string(), error), 2);
    }
  }
  TraceFile traceFile;
  if (options.trace && !traceFile.Open(*options.trace)) {
    return Fail(fmt::format("--trace: cannot write {} ({})", options.trace->string(), std::strerror(errno)), 2);
  }
  const bool networked = options.hostPort || options.join || options.replayNet;
  std::unique_ptr<NetDuel> net;
  if (options.replayNet) {
    net = NetDuel::OpenReplay(*options.replayNet, error);
    if (!net) return Fail(error, 2);
  }
  std::unique_ptr<Recorder> recorder;
  // Over the network --record writes both sides' inputs instead (NetDuel).
  if (options.record && !networked) {
    recorder = Recorder::Open(*options.record, error);
    if (!recorder) return Fail(error, 2);
  }
  if (options.screenshot) {
    const auto dir = options.screenshot->parent_path();
    if (!dir.empty() && !std::filesystem::is_directory(dir)) {
      return Fail(fmt::format("--screenshot: no directory {}", dir.string()), 2);
    }
  }
  const std::filesystem::path dataDir = options.dataDir ? *options.dataDir : eng::DefaultDataDir();
  {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec || !std::filesystem::is_directory(dataDir)) {
      return Fail(fmt::format("--data-dir: cannot use {}: {}", dataDir.string(), ec.message()), 2);
    }
  }

  eng::Engine engine(eng::EngineOptions{options.headless, options.seed});
  if (traceFile.is_open()) {
    eng::Trace::SetSink([&traceFile](std::string_view line) { traceFile.Write(line); });
  }
  // While the services start only trouble is traced (a store that could not be opened, say), so that the
  // scene stays the first line of every trace that went well.
  int logListener = eng::Log::AddListener([](eng::LogLevel level, std::string_view text) {
    if (level >= eng::LogLevel::Warn && level != eng::LogLevel::Off) {
      eng::Trace::Emit("log", eng::JsonFields().Add("text", text));
    }
  });
  // However the run ends, nothing is left pointing at the trace file.
  struct Unhook {
    int& listener;
    ~Unhook() {
      eng::Log::RemoveListener(listener);
      eng::Trace::SetSink({});
    }
  } unhook{logListener};
  SystemsOptions systems;
  systems.headless = options.headless;
  systems.mute = options.mute;
  systems.dataDir = dataDir;
  systems.fullscreen = options.fullscreen;
  // A first start in a window shows the how-to-play pages; headless runs (tests, scripts) only when asked.
  systems.howToPlay = !options.headless || options.howToPlay;
  if (const auto size = script.startSize(); size && options.headless) {
    systems.width = size->first;  // a recording starts at the size of the window it was made in
    systems.height = size->second;
  }
  if (!InstallSystems(engine, systems, &error, DesktopHooks())) {
    return Fail(fmt::format("cannot open a window ({}); run with --headless to play without one", error), 1);
  }

  if (options.hostPort || options.join) {
    // The handshake comes before the trace's listeners: what the session says of it is this side's alone.
    net = NetDuel::Connect(options, error);
    if (!net) return Fail(error, 3);
  }
  if (net) {
    net->trace = options.trace;
    net->record = options.record;
  }

  eng::Log::RemoveListener(logListener);
  logListener = 0;
  std::optional<ProgramListeners> listeners(std::in_place, engine);

  if (net) {
    net->StartMatch(engine, !options.headless);
  } else {
    engine.LoadSceneNow(options.scene);
  }

  auto& input = *engine.GetSystem<eng::InputSystem>();
  input.SetReferenceMapper(eng::ui::ReferenceToScreen);
  if (recorder) {
    recorder->Start(input, {options.scene, engine.seed(), systems.howToPlay}, eng::Screen::width(),
                    eng::Screen::height());
  }
#ifndef __EMSCRIPTEN__
  std::unique_ptr<VirtualPads> virtualPads;
  if (!options.headless) {
    std::string padError;
    virtualPads = VirtualPads::FromEnvironment(padError);
    if (!padError.empty()) return Fail(padError, 2);
  }
#endif
  ScriptPlayer player(script);
  bool allTapsFound = true;
  std::optional<std::uint64_t> frameLimit;  // none: until the window closes
  if (options.frames) {
    frameLimit = *options.frames;
  } else if (options.replayNet) {
    frameLimit = net->replayFrames();
  } else if (const auto end = script.endFrame()) {
    frameLimit = *end;
  } else if (options.headless) {
    frameLimit = options.input ? ReplayEnd(script.lastFrame()) : kHeadlessDefaultFrames;
  }

  // What is left once the frames are over; the browser's loop ends there too.
  auto finish = [&]() -> int {
    int status = allTapsFound ? 0 : 1;
    if (auto* desktop = engine.GetSystem<DesktopKeys>()) desktop->SaveWindow();
    // Both sides' inputs, for a duel the command line began; one from the lobby keeps the plain recording,
    // which holds the lobby's part too.
    if (net && options.record && !recorder && !net->WriteInputs(*options.record)) {
      ReportFailure(fmt::format("--record: could not write {}", options.record->string()));
      status = 1;
    }
    if (net && net->status() != 0) status = net->status();
    if (recorder && !recorder->Finish()) {
      ReportFailure(fmt::format("--record: could not write {}", options.record->string()));
      status = 1;
    }
    if (options.screenshot) {
      std::string shotError;
      if (!eng::Renderer::Get().RenderAndSave(*options.screenshot, shotError)) {
        ReportFailure(fmt::format("--screenshot: could not write {} ({})", options.screenshot->string(), shotError));
        status = 1;
      }
    }
    listeners.reset();
    eng::Trace::SetSink({});
    if (auto traceError = traceFile.Close()) status = Fail(*traceError, 1);
    return status;
  };

#ifdef __EMSCRIPTEN__
  if (!options.headless) {
    RunBrowserLoop(
        [&](std::uint64_t frame) {
          allTapsFound = player.Apply(frame, input) && allTapsFound;
          engine.Frame(FrameLength(recorder.get(), frame, player.frameLength().value_or(kHeadlessFrame)));
          return input.quitRequested() || (frameLimit && frame >= *frameLimit);
        },
        finish);
  }
#endif
  using Clock = FramePacer::Clock;
  FramePacer pacer;
  FrameTimes frameTimes;
  double lastWork = 0.0;
  Main_Net::BuildIdSource() = [] { return NetDuel::BuildId(); };
  // A duel the lobby's network panel set up: it starts between two frames, and the run goes on in lockstep.
  const auto adopt = [&]() -> bool {
    std::unique_ptr<eng::net::Session> started = Main_Net::TakeStarted();
    if (!started) return false;
    std::string why;
    std::unique_ptr<NetDuel> adopted = NetDuel::Adopt(std::move(started), why);
    if (!adopted) {
      ReportFailure(why);
      return false;
    }
    net = std::move(adopted);
    net->trace = options.trace;
    net->StartMatch(engine, !options.headless);
    return true;
  };
  // Lockstep: a frame runs once both sides' inputs for it are in, always 1/75 s long, paced at 75 frames a
  // second in a window; a late input holds the frame (the window keeps the last picture).
  const auto runNet = [&](std::uint64_t frame) {
    const auto period = FramePacer::Period(kHeadlessFrame);
    pacer.Restart(period);
    for (;;) {
      if (!options.headless) pacer.Wait(period);
      net->Service();
      if (net->finished()) break;
      if (!net->Ready()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!options.headless) {
          // The window keeps its last picture and stays answering (its events wait for the next frame).
          SDL_PumpEvents();
          pacer.Restart(period);  // after a wait, the next frame's time counts from here
        }
        continue;
      }
      pacer.Begin();
      allTapsFound = player.Apply(frame, input) && allTapsFound;
      engine.Frame(kHeadlessFrame);
      net->AfterFrame();
      if (!options.headless) traceFile.Flush();
      if (net->finished()) break;
      if (!options.headless && input.quitRequested()) break;
      if (frameLimit && frame >= *frameLimit) break;
      ++frame;
      if (adopt()) continue;  // another duel from the lobby, after this one
    }
    const int status = finish();
    net->Leave();
    return status;
  };
  if (net) return runNet(1);
  for (std::uint64_t frame = 1;; ++frame) {
    allTapsFound = player.Apply(frame, input) && allTapsFound;
    if (options.headless) {
      engine.Frame(FrameLength(recorder.get(), frame, player.frameLength().value_or(kHeadlessFrame)));
    } else {
      // Real time, paced to the target frame rate; a long stall counts as one slow frame, not a jump.
      // The first frame is shown at once, as one frame's length.
      const int fps = eng::Time::targetFrameRate();
      const auto period = FramePacer::Period(fps > 0 ? 1.0 / fps : 0.0);
      if (frame == 1) pacer.Restart(period);
      if (fps > 0) pacer.Wait(period);
      const auto since = pacer.Begin();
      const float dt = std::min(std::chrono::duration<float>(since).count(), 0.1f);
      if (frame > 1) frameTimes.Add(std::chrono::duration<double>(since).count(), lastWork);
#ifndef __EMSCRIPTEN__
      if (virtualPads) virtualPads->Poll();
#endif
      // A replayed recording keeps its own frame lengths, so it plays the same in a window too.
      engine.Frame(FrameLength(recorder.get(), frame, player.frameLength().value_or(dt)));
      lastWork = std::chrono::duration<double>(Clock::now() - pacer.began()).count();
      traceFile.Flush();
      if (input.quitRequested()) break;
    }
    // A duel the lobby's panel set up, in a window or from an input file that typed the address.
    if (adopt()) return runNet(frame + 1);
    if (frameLimit && frame >= *frameLimit) break;  // checked after the frame: the largest frame number runs too
  }

  if (!options.headless) frameTimes.Log(eng::Renderer::Get().presents());
  return finish();
}

}  // namespace mergeduel
