// The program in a real window on a virtual X server with a window manager, driven by xdotool as a player's
// keyboard would: fullscreen and back, a window that comes back where it was, hostile stored places.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "engine/store/KeyValueStore.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

using test::Capture;
using test::Eventually;

using namespace std::chrono_literals;

struct Geometry {
  int x = -1, y = -1, w = -1, h = -1;
};

// One X server with a window manager for the whole suite: starting them is the slow part.
class DesktopWindowTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v openbox >/dev/null") !=
        0) {
      return;
    }
    // -displayfd picks a free display and tells us which.
    std::istringstream started(
        Capture("f=$(mktemp); Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$f\" >/dev/null 2>&1 & "
                "echo $!; for i in $(seq 100); do [ -s \"$f\" ] && break; sleep 0.1; done; cat \"$f\"; rm -f \"$f\""));
    std::string number;
    started >> xvfb_ >> number;
    if (number.empty()) return;
    display_ = ":" + number;
    StartWindowManager();
  }
  static void StartWindowManager() {
    openbox_ = std::atoi(Capture("DISPLAY=" + display_ + " openbox >/dev/null 2>&1 & echo $!").c_str());
    // The window manager is up once it has set its name on the root window.
    Eventually(
        [] {
          return !Capture("DISPLAY=" + display_ +
                          " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -v 'not found'")
                      .empty();
        },
        10s);
    std::this_thread::sleep_for(300ms);
  }
  static void StopWindowManager() {
    if (openbox_ <= 0) return;
    kill(openbox_, SIGTERM);
    Eventually([] { return kill(openbox_, 0) != 0; }, 10s);
    openbox_ = -1;
  }
  static void TearDownTestSuite() {
    if (openbox_ > 0) kill(openbox_, SIGTERM);
    if (xvfb_ > 0) kill(xvfb_, SIGTERM);
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
  }
  void TearDown() override { Quit(); }

  std::string X(const std::string& cmd) const {
    return Capture("DISPLAY=" + display_ + " timeout 10 " + cmd + " 2>/dev/null");
  }

  // Starts the game in the background and waits for its window (focused by the window manager, when there is
  // one).
  void Start(const std::string& args, const std::string& frames = "--frames 100000", const std::string& env = "") {
    const std::string cmd = "cd '" + dir.path().string() + "' && DISPLAY=" + display_ + " SDL_AUDIODRIVER=dummy " +
                            env + " env -u SDL_VIDEODRIVER '" + MERGEDUEL_BINARY + "' --mute --data-dir data " +
                            frames + " " + args + " >out.txt 2>err.txt & echo $!";
    pid_ = std::stoi(Capture(cmd));
    ASSERT_TRUE(Eventually([&] {
      window_ = X("xdotool search --onlyvisible --pid " + std::to_string(pid_));
      return !window_.empty() && window_.find('\n') == std::string::npos;
    })) << "no window";
    // Mapped, placed and focused by the window manager.
    if (openbox_ > 0) X("xdotool windowactivate --sync " + window_);
    std::this_thread::sleep_for(300ms);
  }
  // Waits for the game to finish on its own.
  bool Finished(std::chrono::seconds limit) {
    const bool done = Eventually([&] { return kill(pid_, 0) != 0; }, limit);
    if (done) pid_ = -1;
    return done;
  }
  // Asks the game to quit, as closing the window does, and waits for it to finish.
  void Quit() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    EXPECT_TRUE(Eventually([&] { return kill(pid_, 0) != 0; })) << "the game did not quit";
    pid_ = -1;
  }
  const std::filesystem::path& Dir() const { return dir.path(); }
  void Click(int x, int y) {
    X("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  // Real key presses (XTEST) into the focused window, as a keyboard makes them.
  void Key(const std::string& keys) {
    X("xdotool windowactivate --sync " + window_);
    X("xdotool key --delay 60 " + keys);
  }
  Geometry Where() const {
    Geometry g;
    std::istringstream in(X("xdotool getwindowgeometry --shell " + window_));
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string k = line.substr(0, eq);
      const int v = std::atoi(line.c_str() + eq + 1);
      if (k == "X") g.x = v;
      if (k == "Y") g.y = v;
      if (k == "WIDTH") g.w = v;
      if (k == "HEIGHT") g.h = v;
    }
    return g;
  }
  // The picture's corner on the screen (xdotool's position counts a window manager's frame twice).
  Geometry Corner() const {
    Geometry p;
    std::istringstream in(X("xwininfo -id " + window_));
    for (std::string line; std::getline(in, line);) {
      const auto colon = line.find(':');
      if (line.find("Absolute upper-left X") != std::string::npos) p.x = std::atoi(line.c_str() + colon + 1);
      if (line.find("Absolute upper-left Y") != std::string::npos) p.y = std::atoi(line.c_str() + colon + 1);
    }
    return p;
  }
  bool Fullscreen() const {
    const Geometry g = Where();
    return g.x == 0 && g.y == 0 && g.w == 1280 && g.h == 1024;
  }
  std::unique_ptr<eng::KeyValueStore> Settings() {
    return eng::KeyValueStore::Open(dir.path() / "data" / "settings.db", "settings");
  }

  static inline std::string display_;
  static inline int xvfb_ = -1;
  static inline int openbox_ = -1;
  test::TempDir dir;
  int pid_ = -1;
  std::string window_;
};

TEST_F(DesktopWindowTest, F11AndAltEnterToggleFullscreenAndARestartRestoresThePlace) {
  Start("");
  const Geometry first = Where();
  ASSERT_GT(first.h, first.w) << "a portrait window";

  Key("F11");
  EXPECT_TRUE(Eventually([&] { return Fullscreen(); })) << "F11 covers the screen";
  Key("F11");
  EXPECT_TRUE(Eventually([&] {
    const Geometry g = Where();
    return g.w == first.w && g.h == first.h;
  })) << "F11 again gives the window back at its size";
  Key("alt+Return");
  EXPECT_TRUE(Eventually([&] { return Fullscreen(); })) << "Alt+Enter covers the screen";
  Key("alt+Return");
  EXPECT_TRUE(Eventually([&] { return !Fullscreen(); }));

  // The player moves and resizes the window, then quits.
  X("xdotool windowsize --sync " + window_ + " 400 850");
  X("xdotool windowmove --sync " + window_ + " 200 90");
  ASSERT_TRUE(Eventually([&] {
    const Geometry g = Where();
    return g.w == 400 && g.h == 850;
  }));
  std::this_thread::sleep_for(300ms);
  const Geometry placed = Where();
  Quit();

  Start("");
  const Geometry back = Where();
  EXPECT_EQ(back.w, placed.w);
  EXPECT_EQ(back.h, placed.h);
  EXPECT_EQ(back.x, placed.x);
  EXPECT_EQ(back.y, placed.y);

  // Fullscreen is remembered too, and leaving it gives the remembered window.
  Key("F11");
  ASSERT_TRUE(Eventually([&] { return Fullscreen(); }));
  Quit();
  Start("");
  EXPECT_TRUE(Eventually([&] { return Fullscreen(); })) << "a restart comes back fullscreen";
  Key("F11");
  EXPECT_TRUE(Eventually([&] {
    const Geometry g = Where();
    return g.w == placed.w && g.h == placed.h;
  }));
  Quit();
  EXPECT_EQ(Settings()->GetInt("WindowFullscreen", -1), 0);
}

// A window manager that frames the window late (here one that starts after the game) puts the frame where
// the window was, which moves the picture by the frame's size: the game puts it back where it was left
// whenever the frame comes.
TEST_F(DesktopWindowTest, AWindowFramedLateStillComesBackWhereItWasLeft) {
  {
    auto s = Settings();
    s->SetInt("WindowX", 200);
    s->SetInt("WindowY", 90);
    s->SetInt("WindowWidth", 400);
    s->SetInt("WindowHeight", 850);
    s->SetInt("WindowFullscreen", 0);
  }
  StopWindowManager();
  Start("");
  EXPECT_EQ(Corner().x, 200);
  EXPECT_EQ(Corner().y, 90);
  std::this_thread::sleep_for(1s);
  StartWindowManager();
  ASSERT_TRUE(
      Eventually([&] { return X("xprop -id " + window_ + " _NET_FRAME_EXTENTS").find('=') != std::string::npos; }, 5s))
      << "the window manager framed the window";
  EXPECT_TRUE(Eventually(
      [&] {
        const Geometry p = Corner();
        const Geometry g = Where();
        return p.x == 200 && p.y == 90 && g.w == 400 && g.h == 850;
      },
      5s))
      << Corner().x << "," << Corner().y;
}

TEST_F(DesktopWindowTest, TheFullscreenFlagStartsCoveringTheScreen) {
  Start("--fullscreen");
  EXPECT_TRUE(Eventually([&] { return Fullscreen(); }));
}

TEST_F(DesktopWindowTest, HostileStoredPlacesAreKeptOnTheScreen) {
  const struct {
    int x, y, w, h;
  } hostile[] = {{-99999, 99999, 100000, 3}, {2147483647, -2147483647 - 1, -5, 2147483647}};
  for (const auto& v : hostile) {
    {
      auto s = Settings();
      s->SetInt("WindowX", v.x);
      s->SetInt("WindowY", v.y);
      s->SetInt("WindowWidth", v.w);
      s->SetInt("WindowHeight", v.h);
      s->SetInt("WindowFullscreen", 0);
    }
    Start("");
    // On the screen and no larger than it; the window manager may still nudge it by its frame.
    const Geometry g = Where();
    const std::string where =
        std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.w) + "x" + std::to_string(g.h);
    EXPECT_TRUE(g.w >= 180 && g.h >= 380 && g.w <= 1280 && g.h <= 1024) << where;
    const int seenW = std::min(g.x + g.w, 1280) - std::max(g.x, 0);
    const int seenH = std::min(g.y + g.h, 1024) - std::max(g.y, 0);
    EXPECT_GE(static_cast<double>(seenW) * seenH, 0.9 * g.w * g.h) << where;
    Quit();
  }
}

}  // namespace

namespace {

using test::Slurp;

TEST_F(DesktopWindowTest, LosingFocusDuringAMatchOpensTheLeaveDialogButAutoPlayGoesOn) {
  const std::string exitPopup = "\"event\":\"popup\",\"name\":\"Main_Exit\"";
  for (const char* scene : {"NormalGameScene", "StreamingScene"}) {
    Start(std::string("--scene ") + scene + " --trace t.jsonl");
    std::this_thread::sleep_for(1500ms);
    X("xdotool windowminimize --sync " + window_);
    std::this_thread::sleep_for(800ms);
    Quit();
    const std::string trace = Slurp(dir.path() / "t.jsonl");
    ASSERT_FALSE(trace.empty());
    if (std::string(scene) == "NormalGameScene") {
      EXPECT_NE(trace.find(exitPopup), std::string::npos) << "minimising pauses the match behind the dialog";
    } else {
      EXPECT_EQ(trace.find(exitPopup), std::string::npos) << "auto-play keeps running";
    }
  }
}

// Drops across the container every 6 frames, from frame 160 to `to`.
std::string Flood(int to) {
  const int xs[] = {150, 930, 540, 300, 780, 420, 660, 200, 880};
  std::string out;
  for (int f = 160, i = 0; f < to; f += 6, ++i) {
    const std::string x = std::to_string(xs[i % 9]);
    out += std::to_string(f) + " down " + x + " 300\n" + std::to_string(f + 1) + " move " + x + " 300\n" +
           std::to_string(f + 3) + " up\n";
  }
  return out;
}

// Records a windowed run of `scene` driven by `input` and by real keys and a click, replays it headless, and
// checks the traces are the same byte for byte; returns the recorded trace.
std::string RecordAndReplay(DesktopWindowTest& t, const std::string& scene, const std::string& input) {
  const auto& dir = t.Dir();
  std::filesystem::create_directories(dir / "data");
  std::filesystem::copy(dir / "data", dir / "replay-data", std::filesystem::copy_options::recursive);
  std::ofstream(dir / "input.txt") << input;
  const std::string args = "--scene " + scene + " --seed 9";

  // Real frame times, the window's own events, a real click and real keys on top of the input.
  t.Start(args + " --input input.txt --record rec.txt --trace win.jsonl", "");
  // Several switches to fullscreen and back, so that some land next to a press of the input.
  std::this_thread::sleep_for(3s);
  for (int i = 0; i < 6; ++i) {
    t.Key("F11");
    std::this_thread::sleep_for(500ms);
  }
  t.Key("m Left Left space");
  t.Click(200, 300);
  EXPECT_TRUE(t.Finished(300s)) << "the recording's end line stops the run";

  const std::string replay = "cd '" + dir.string() + "' && '" + MERGEDUEL_BINARY + "' --headless " + args +
                             " --data-dir replay-data --input rec.txt --trace replay.jsonl >replay-out.txt 2>&1";
  EXPECT_EQ(std::system(replay.c_str()), 0) << Slurp(dir / "replay-out.txt");

  const std::string recorded = Slurp(dir / "win.jsonl");
  const std::string replayed = Slurp(dir / "replay.jsonl");
  EXPECT_NE(recorded.find("\"event\":\"drop\""), std::string::npos);
  if (recorded != replayed) {
    std::istringstream a(recorded), b(replayed);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    ADD_FAILURE() << scene << ": the replay's trace differs from the window's at line " << line << ":\n  " << la
                  << "\n  " << lb;
  }

  // The frames really were irregular, and the window changed size on the way.
  std::istringstream lines(Slurp(dir / "rec.txt"));
  std::set<std::string> lengths;
  int windows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" dt ") != std::string::npos) lengths.insert(line.substr(line.find(" dt ") + 4));
    if (line.find(" window ") != std::string::npos) ++windows;
  }
  EXPECT_GT(lengths.size(), 10u);
  EXPECT_GE(windows, 3) << "the start size, fullscreen and back";
  return recorded;
}

TEST_F(DesktopWindowTest, AWindowedSoloMatchRecordedAndReplayedHeadlessGivesTheSameTrace) {
  // "???" merges fill the container fastest, so the match ends on the way.
  Settings()->SetInt("Merge", 3);
  const std::string trace = RecordAndReplay(*this, "NormalGameScene", Flood(3000) + "3100 end\n");
  EXPECT_NE(trace.find("\"event\":\"gameover\""), std::string::npos) << "a whole match";
}

TEST_F(DesktopWindowTest, AWindowedDuelRecordedAndReplayedHeadlessGivesTheSameTrace) {
  const std::string trace = RecordAndReplay(*this, "CpuBattleGameScene", Flood(1400) + "1500 end\n");
  EXPECT_NE(trace.find("\"event\":\"exchange\""), std::string::npos) << "the duel got under way";
}

// Two people in a real window, each with a gamepad: SDL's virtual pads, plugged in by the program and moved
// through its pipe, play their own boards beside the keyboard's item keys, and the recording names the pads.
TEST_F(DesktopWindowTest, TwoVirtualGamepadsPlayTheirOwnBoardsInAWindow) {
  const auto pipe = Dir() / "pads";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  Start("--scene FriendBattleGameScene --trace t.jsonl --record rec.txt", "--frames 100000",
        "MERGEDUEL_VIRTUAL_PADS=pads");
  std::ofstream pads(pipe);
  const auto say = [&](const std::string& line, std::chrono::milliseconds then) {
    pads << line << std::endl;
    std::this_thread::sleep_for(then);
  };
  std::this_thread::sleep_for(1s);  // both waiting pieces have grown
  say("2 dpright 1", 400ms);
  say("2 dpright 0", 100ms);
  say("2 a 1", 150ms);
  say("2 a 0", 300ms);
  say("1 a 1", 150ms);
  say("1 a 0", 300ms);
  say("1 nosuchbutton 1", 100ms);
  Key("7");
  std::this_thread::sleep_for(300ms);
  Quit();
  const std::string trace = Slurp(Dir() / "t.jsonl");
  EXPECT_NE(trace.find(R"("event":"drop","id":2,"player":false)"), std::string::npos) << "the second pad's drop";
  EXPECT_NE(trace.find(R"("event":"drop","id":1,"player":true)"), std::string::npos) << "the first pad's drop";
  const std::string rec = Slurp(Dir() / "rec.txt");
  EXPECT_NE(rec.find(" paddown 2 dpright\n"), std::string::npos);
  EXPECT_NE(rec.find(" paddown a\n"), std::string::npos);
  EXPECT_NE(rec.find(" keydown 7\n"), std::string::npos);
  const std::string said = Slurp(Dir() / "out.txt") + Slurp(Dir() / "err.txt");
  EXPECT_NE(said.find("virtual pads: skipped \"1 nosuchbutton 1\""), std::string::npos) << said;
}

// Task bars and window lists show the game's own icon: the window carries it as a 128 × 128 picture.
TEST_F(DesktopWindowTest, TheWindowCarriesTheGamesIcon) {
  Start("");
  const std::string icon = X("xprop -id " + window_ + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << icon.substr(0, 200);
}

}  // namespace

}  // namespace mergeduel
