#include "lab/LabMatch.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/Assert.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Trace.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/store/Stores.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/StreamingScene.hpp"
#include "game/shell/Systems.hpp"
#include "game/shell/mScene.hpp"
#include "game/versus/AimRays.hpp"
#include "game/versus/AutoLevel.hpp"

namespace mergeduel {

namespace {

constexpr float kFrame = 1.0f / 75.0f;
constexpr int kAutoPlayDifficulty = 1;  // the auto-play player's own default, Easy

// The raw text of a field of one flat trace line ("" when it has none).
std::string_view Field(std::string_view line, std::string_view key) {
  const std::string quoted = fmt::format("\"{}\":", key);
  const auto at = line.find(quoted);
  if (at == std::string_view::npos) return {};
  line.remove_prefix(at + quoted.size());
  const auto end = line.find_first_of(",}");
  return line.substr(0, end);
}

std::int64_t IntField(std::string_view line, std::string_view key) {
  const std::string_view text = Field(line, key);
  double value = 0;  // scores come as floats
  std::from_chars(text.data(), text.data() + text.size(), value);
  return static_cast<std::int64_t>(value);
}

// Reads the match out of its events as they happen.
struct RecordBuilder {
  MatchRecord record;
  bool over = false;

  void Take(std::string_view line) {
    const std::string_view event = Field(line, "event");
    if (event == "\"exchange\"") {
      ++record.exchanges;
      if (Field(line, "held") == "false") ++record.broken;
      if (Field(line, "critical") == "true") ++record.critical;
    } else if (event == "\"item\"") {
      ++record.items;
    } else if (event == "\"gameover\"") {
      record.score = IntField(line, "score");
      over = true;
    } else if (event == "\"result\"") {
      // One banner per board; the left board's says who won.
      if (Field(line, "player") == "true") record.leftWins = Field(line, "win") == "true";
      over = true;
    }
  }
};

// The auto-play player on a solo board. It paces its drops as it does in auto-play (a batch of one piece
// at its difficulty's intervals, one tick per frame), aims with the same choice among the same fan of rays,
// and drops the waiting piece the way a player does: a press where it aims, a release the frame after.
class SoloAutoPlayer {
 public:
  explicit SoloAutoPlayer(int difficulty) { level_.SetCpuDifficulty(difficulty); }

  // Before each frame.
  void Frame(eng::InputSystem& input) {
    if (releaseNext_) {
      input.InjectPointerUp();
      releaseNext_ = false;
    }
    LogicManager* lm = LogicManager::Instance();
    eng::Camera* cam = eng::Camera::main();
    if (!lm || !cam || lm->IsEndGame || lm->IsPause) return;
    countdown_ -= 0.01f;
    Circle* piece = lm->LastCircle.get();
    if (countdown_ > 0.0f || !piece || !piece->IsSetup || piece->IsDrag) return;

    const BoardGeometry& board = lm->Board(true);
    const eng::Vec2 from{board.originX, board.dropLineY - board.hangRoom};
    CastAimRays(from, 1u << piece->gameObject().layer(), hits_);
    const eng::Vec2 aim = ChooseNeighbourAim(hits_, piece->GetLv(), from, scratch_);
    // Pressed at the height where the piece hangs, inside the play area and clear of the buttons above it.
    const eng::Vec2 at = cam->WorldToScreenPoint({aim.x, piece->transform().position().y});
    input.InjectPointerMove(at);
    input.InjectPointerDown(at);
    releaseNext_ = true;
    countdown_ = eng::Random::Range(level_.GetMinTime(), level_.GetMaxTime());
  }

 private:
  AutoLevel level_;
  float countdown_ = 0.0f;
  bool releaseNext_ = false;
  std::vector<AimHit> hits_;
  std::vector<eng::Vec2> scratch_;
};

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / fmt::format("{}XXXXXX", prefix)).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a private data folder");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string DifficultyLabel(int level) { return AutoLevel::GetLabal(level); }

std::string_view MergeCaption(int merge) {
  static constexpr std::string_view kCaptions[] = {"2 Merge", "3 Merge", "???"};
  MD_ASSERT(merge >= 1 && merge <= 3, "the lab plays merge rules 1 to 3 only");
  return kCaptions[merge - 1];
}

std::string LabConfig::name() const {
  if (kind == Kind::Solo) return fmt::format("merge {}", merge);
  return fmt::format("{}:{}", DifficultyLabel(left), DifficultyLabel(right));
}

std::uint64_t MatchSeed(std::uint64_t seed, std::uint64_t index) {
  // SplitMix64 of the pair: neighbouring indices give unrelated seeds.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string FormatRecord(const MatchRecord& r) {
  return fmt::format("match finished={} leftWins={} frames={} exchanges={} broken={} critical={} items={} score={}",
                     r.finished ? 1 : 0, r.leftWins ? 1 : 0, r.frames, r.exchanges, r.broken, r.critical, r.items,
                     r.score);
}

std::optional<MatchRecord> ParseRecord(std::string_view line) {
  constexpr std::string_view kHead = "match ";
  if (!line.starts_with(kHead)) return std::nullopt;
  line.remove_prefix(kHead.size());
  MatchRecord r;
  std::int64_t values[8] = {};
  static constexpr std::string_view kKeys[] = {"finished", "leftWins", "frames", "exchanges",
                                               "broken",   "critical", "items",  "score"};
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (!line.starts_with(kKeys[i]) || line.substr(kKeys[i].size(), 1) != "=") return std::nullopt;
    line.remove_prefix(kKeys[i].size() + 1);
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), values[i]);
    if (ec != std::errc()) return std::nullopt;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    if (i + 1 < std::size(kKeys)) {
      if (!line.starts_with(' ')) return std::nullopt;
      line.remove_prefix(1);
    }
  }
  if (!line.empty() && line != "\n") return std::nullopt;
  r.finished = values[0] != 0;
  r.leftWins = values[1] != 0;
  r.frames = static_cast<std::uint64_t>(values[2]);
  r.exchanges = static_cast<int>(values[3]);
  r.broken = static_cast<int>(values[4]);
  r.critical = static_cast<int>(values[5]);
  r.items = static_cast<int>(values[6]);
  r.score = values[7];
  return r;
}

MatchRecord PlayMatch(const LabConfig& config, std::uint64_t seed, std::uint64_t maxFrames,
                      const std::optional<std::filesystem::path>& trace) {
  // The lab never sees the player's own settings or save data.
  ScratchDir dataDir("mergeduel-lab-");
  std::ofstream traceFile;
  if (trace) {
    traceFile.open(*trace, std::ios::out | std::ios::trunc);
    if (!traceFile) throw std::runtime_error(fmt::format("--trace: cannot write {}", trace->string()));
  }

  RecordBuilder builder;
  {
    eng::Engine engine(eng::EngineOptions{true, seed});
    SystemsOptions systems;
    systems.headless = true;
    systems.dataDir = dataDir.path();
    [[maybe_unused]] const bool installed = InstallSystems(engine, systems, nullptr);
    MD_ASSERT(installed, "headless needs no window");

    eng::Stores::Settings().SetInt("Merge", config.merge);
    std::string scene;
    std::optional<SoloAutoPlayer> soloPlayer;
    if (config.kind == LabConfig::Kind::Solo) {
      scene = SceneName(mScene::NormalGameScene);
      soloPlayer.emplace(kAutoPlayDifficulty);
    } else {
      // Auto-play with each board's difficulty chosen; the match ends at its result instead of reloading.
      scene = SceneName(mScene::StreamingScene);
      engine.RegisterScene(
          scene, [left = config.left, right = config.right](eng::Scene& s) { BuildStreamingScene(s, right, left); });
    }

    eng::Trace::SetSink([&](std::string_view line) {
      builder.Take(line);
      if (traceFile.is_open()) {
        traceFile.write(line.data(), static_cast<std::streamsize>(line.size()));
        traceFile.put('\n');
      }
    });
    engine.AddSceneListener(
        [](const std::string& name) { eng::Trace::Emit("scene", eng::JsonFields().Add("name", name)); });
    engine.LoadSceneNow(scene);
    auto& input = *engine.GetSystem<eng::InputSystem>();
    std::uint64_t frame = 0;
    while (!builder.over && frame < maxFrames) {
      ++frame;
      if (soloPlayer) soloPlayer->Frame(input);
      engine.Frame(kFrame);
    }
    builder.record.finished = builder.over;
    builder.record.frames = frame;
    eng::Trace::SetSink({});
  }
  return builder.record;
}

}  // namespace mergeduel
