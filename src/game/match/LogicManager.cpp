#include "game/match/LogicManager.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/Camera.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/ui/FloatingNumbers.hpp"
#include "engine/ui/Text.hpp"
#include "game/match/Circle.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/match/PlayAreaInput.hpp"
#include "game/shell/DataManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/shell/GameModeManager.hpp"
#include "game/ui/Popup.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {
// The digits of a magnitude in groups of three.
std::string Grouped(const std::string& digits, bool negative) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out.push_back(digits[static_cast<std::size_t>(i)]);
    const int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
  return negative ? "-" + out : out;
}
}  // namespace

std::string FormatN0(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));
  return Grouped(fmt::format("{:.0f}", std::fabs(rounded)), rounded < 0);
}

std::string FormatN0(int value) {
  const long long v = value;
  return Grouped(std::to_string(v < 0 ? -v : v), v < 0);
}

void LogicManager::Start() {
  eng::Time::SetTimeScale(1.0f);
  SizePools();
  if (GameManager* gm = GameManager::Instance()) {
    gm->SetLoopSYstem(
        &gameObject(), [this] { CheckEndGame(); }, 0.1f, false);
  }
}

float LogicManager::GetCircleSize(int lv, bool isPlayer) const {
  const PlayLevel& side = SideLevel(isPlayer);
  float s = CircleSizeRT;
  for (int i = 0; i < side.SizeDownUpgrade; ++i) s *= 0.738f;
  float a = 0.31f;
  for (int i = 0; i < lv; ++i) a *= 1.23f;
  s *= a;
  for (int i = 0; i < side.LvExpansion; ++i) s *= 0.738f;
  if (IsCPU) {
    if (const LogicManager_CPU* cpu = LogicManager_CPU::Instance()) {
      const int p = cpu->sideOf(isPlayer).penalty.Size;
      s *= static_cast<float>(p) * 0.11f + 1.0f;
    }
  }
  if (StreamingMode) {
    s *= 0.8f;
  } else if (IsCPU) {
    // Two people both play at the player's size.
    s *= isPlayer || IsPerson(false) ? 0.65f : 0.85f;
  }
  return s;
}

int LogicManager::GetCreationLv(bool Isplayer) const {
  const PlayLevel& side = SideLevel(Isplayer);
  const int h = side.HighCircle;
  const int e = side.LvExpansion;
  const int v = h < 6 ? 0 : h - 4;
  return eng::Random::Range(3 * e, std::max(v, 3 * e + 3));
}

int LogicManager::GetCircleMinLv(bool Isplayer) const { return 3 * SideLevel(Isplayer).LvExpansion; }

int LogicManager::GetCircleMaxLv(bool Isplayer) const { return 3 * SideLevel(Isplayer).LvExpansion + 8; }

Circle* LogicManager::SidePiece(eng::GameObject& g, bool isPlayer) {
  Circle* c = g.GetComponent<Circle>();
  return c && c->rb && c->rb->simulated() && c->Isplayer == isPlayer ? c : nullptr;
}

const std::map<int, int>& LogicManager::HaveCircleCheck(bool isPlayer) {
  // Counted in place: levels that stay keep their entries, and entries that come and go reuse kept nodes,
  // so the census every 0.1 s costs no heap call once a match has seen its levels.
  for (auto& entry : Circle_list_count) entry.second = 0;
  if (circlePool) {
    circlePool->ForEachActive("Circle", [&](eng::GameObject& g) {
      const Circle* c = SidePiece(g, isPlayer);
      if (!c) return;
      const int level = c->GetLv();
      if (auto it = Circle_list_count.find(level); it != Circle_list_count.end()) {
        ++it->second;
      } else if (!spareCensusNodes_.empty()) {
        auto node = std::move(spareCensusNodes_.back());
        spareCensusNodes_.pop_back();
        node.key() = level;
        node.mapped() = 1;
        Circle_list_count.insert(std::move(node));
      } else {
        Circle_list_count.emplace(level, 1);
      }
    });
  }
  for (auto it = Circle_list_count.begin(); it != Circle_list_count.end();) {
    const auto next = std::next(it);
    if (it->second == 0) spareCensusNodes_.push_back(Circle_list_count.extract(it));
    it = next;
  }
  return Circle_list_count;
}

int LogicManager::BoardCapacity(bool isPlayer) const {
  const BoardGeometry& board = Board(isPlayer);
  const float d = GetCircleSize(GetCircleMinLv(isPlayer), isPlayer);  // a piece's collider is 1 across at scale 1
  if (!(d > 0.0f)) return 0;
  return static_cast<int>(std::ceil(2.0f * board.innerHalfWidth * board.depth() / (d * d)));
}

void LogicManager::SizePools() {
  if (!circlePool) return;
  const int pieces = BoardCapacity(true) + (IsCPU ? BoardCapacity(false) : 0);
  circlePool->Prewarm("Circle", pieces);
  lowLevelScratch_.reserve(static_cast<std::size_t>(pieces));
  // A burst comes with a piece that merges or leaves and lasts a second: as many as the boards' pieces.
  if (effectPool) effectPool->Prewarm("IceP", pieces);
  // Each piece waits once for its contacts to start turning it, each burst for its end; the rest is the
  // scene's own handful.
  constexpr int kSceneOwn = 32;
  eng::DelayedCalls::Get().Reserve(2 * pieces + kSceneOwn);
  eng::Scheduler::Get().Reserve(pieces + kSceneOwn);
  if (eng::GameObject* any = circlePool->AnyInstance("Circle")) {
    if (Circle* c = any->GetComponent<Circle>()) c->KeepGrowthRoom(pieces);
  }
  if (Circle_list_count.empty() && spareCensusNodes_.empty()) {
    // A side's levels span nine at a time; room for a few more as they move up.
    constexpr int kCensusLevels = 16;
    for (int level = 0; level < kCensusLevels; ++level) Circle_list_count.emplace(level, 0);
    while (!Circle_list_count.empty()) {
      spareCensusNodes_.push_back(Circle_list_count.extract(Circle_list_count.begin()));
    }
  }
}

std::vector<Circle*> LogicManager::BoardPieces(bool isPlayer) const {
  std::vector<Circle*> pieces;
  if (!circlePool) return pieces;
  circlePool->ForEachActive("Circle", [&](eng::GameObject& g) {
    if (Circle* c = SidePiece(g, isPlayer)) pieces.push_back(c);
  });
  return pieces;
}

float LogicManager::GetScore(bool isPlayer) {
  const std::map<int, int>& census = HaveCircleCheck(isPlayer);
  float sum = 0.0f;
  for (const auto& [level, count] : census) {
    float v = static_cast<float>(BaseScore);
    for (int i = 0; i < level; ++i) v *= 1.55f;
    v = std::nearbyint(v);
    sum += v * static_cast<float>(count);
  }
  BoardSide& side = boardSide(isPlayer);
  if (side.scoreText) {
    std::string label = FormatN0(sum);
    if (label != side.shownScore) {
      side.shownScore = label;
      if (eng::Trace::enabled()) {
        eng::Trace::Emit("score", eng::JsonFields().Add("player", isPlayer).Add("value", sum));
      }
    }
    side.scoreText->text = std::move(label);
  }
  return sum;
}

void LogicManager::LowLvDestruction(bool isPlayer) {
  if (!circlePool) return;
  const int minimum = GetCircleMinLv(isPlayer);
  // Listed first, into a kept list: a despawn calls back into the game.
  lowLevelScratch_.clear();
  circlePool->ForEachActive("Circle", [&](eng::GameObject& g) { lowLevelScratch_.push_back(&g); });
  for (eng::GameObject* g : lowLevelScratch_) {
    Circle* c = SidePiece(*g, isPlayer);
    if (c && c->GetLv() < minimum) c->Desponse(true);
  }
}

void LogicManager::CheckEndGame() {
  if (IsPause || IsEndGame) return;
  for (const bool isPlayer : {true, false}) {
    if (!IsPerson(isPlayer)) continue;
    BoardSide& side = boardSide(isPlayer);
    Circle* last = side.waiting.get();
    if (last && !last->gameObject().activeInHierarchy()) {
      side.waiting.reset();
      side.interaction = false;
      last = nullptr;
    }
    if (!last && circlePool) {
      if (eng::GameObject* g = circlePool->Spawn("Circle")) {
        if (auto* c = g->GetComponent<Circle>()) {
          c->NewCircle(GetCreationLv(isPlayer), isPlayer);
          side.waiting = c;
          c->NoScore = false;
          side.interaction = true;
        }
      }
    }
  }
  if (IsPerson(false)) {
    // The second person's board first, so that the census left for the result screens is the player's.
    GetScore(false);
    LowLvDestruction(false);
  }
  GetScore(true);
  LowLvDestruction(true);
}

bool LogicManager::IsWaiting(const Circle& c) const { return Waiting(c.Isplayer) == &c; }

void LogicManager::ApplyInput(bool isPlayer, const SideInput& input) {
  MD_ASSERT(IsPerson(isPlayer), "only a person's side takes input");
  BoardSide& side = boardSide(isPlayer);
  side.input = input;
  side.aimX = side.board.originX + input.aimX;
  // A match that is over takes nothing more: a piece held as it ended is let go of where it hangs, and
  // the release that follows drops nothing.
  if (IsEndGame) {
    if (Circle* held = side.waiting.get()) held->IsDrag = false;
    return;
  }
  if (input.press) Drag(isPlayer);
  if (input.release) Drop(isPlayer);
}

void LogicManager::Drag(bool isPlayer) {
  const BoardSide& side = boardSide(isPlayer);
  Circle* c = side.waiting.get();
  if (!c || !side.interaction) return;
  if (!c->IsSetup) return;
  c->IsDrag = true;
  c->rb->SetSimulated(false);
  eng::AudioManager::Get().Play("8 Bit click sound 1");
}

void LogicManager::Drop(bool isPlayer) {
  BoardSide& side = boardSide(isPlayer);
  Circle* c = side.waiting.get();
  if (!c || !side.interaction || !c->IsDrag || !c->IsSetup) return;
  c->IsDrag = false;
  side.interaction = false;
  NudgeAtDrop(*c);
  c->rb->SetSimulated(true);
  const GameModeManager* mode = GameModeManager::Instance();
  c->rb->AddForce({0.0f, mode ? mode->DropRate : 800.0f}, eng::ForceMode2D::Force);
  eng::AudioManager::Get().Play("Notification sound 16");
  if (eng::Trace::enabled()) {
    eng::Trace::Emit(
        "drop",
        eng::JsonFields().Add("id", c->traceId).Add("player", c->Isplayer).Add("x", c->transform().position().x));
  }
  eng::DelayedCalls::Get().Invoke(this, isPlayer ? "LastCircleNull" : "CpuCircleNull", 0.05f,
                                  [this, isPlayer] { LastCircleNull(isPlayer); });
}

void LogicManager::NudgeAtDrop(Circle& c) const {
  const BoardGeometry& board = Board(c.Isplayer);
  const eng::Vec2 at = c.transform().position();
  const float nudge = eng::Random::Range(-board.dropNudge, board.dropNudge);
  c.transform().SetPosition({board.AimX(at.x + nudge, c.transform().localScale().x), at.y});
}

void LogicManager::LastCircleNull(bool isPlayer) { boardSide(isPlayer).waiting.reset(); }

void LogicManager::Update() {
  if (IsPause || IsEndGame) return;
  if (OverTimerText) OverTimerText->RunTimer();
  if (CpuOverTimerText) CpuOverTimerText->RunTimer();
}

const PlayAreaInput* LogicManager::NetworkHands() const {
  const PlayAreaInput* hands = gameObject().GetComponent<PlayAreaInput>();
  return hands && hands->onlySide ? hands : nullptr;
}

bool LogicManager::KeepsGold(bool isPlayer) const {
  const PlayAreaInput* hands = NetworkHands();
  return !hands || *hands->onlySide == isPlayer;
}

void LogicManager::EarnGold(bool isPlayer, int n) {
  MD_ASSERT(EarnsGold(isPlayer), "only a board that earns gold earns it");
  const bool twoPeople = IsPerson(false);
  if (twoPeople && eng::Trace::enabled()) {
    // Both boards' gains on every machine, and no balance: each machine has a purse of its own, and the
    // machines of a duel over the network write the same trace.
    eng::Trace::Emit("gold", eng::JsonFields().Add("player", isPlayer).Add("add", n));
  }
  if (!KeepsGold(isPlayer)) return;
  if (eng::Camera::main() && GoldAdd) eng::FloatingNumbers::Spawn(*GoldAdd, bas, {0.0f, 0.0f}, std::to_string(n));
  if (DataManager* data = DataManager::Instance()) data->AddGold(n, !twoPeople);
}

void LogicManager::GameOver(bool Isplayer) {
  playerWins = !Isplayer;
  IsEndGame = true;
  eng::Time::SetTimeScale(1.0f);
  auto& audio = eng::AudioManager::Get();
  audio.StopPlaylist();
  audio.Play("Lost sound 1", 1.0f);

  LogicManager_CPU* versus = LogicManager_CPU::Instance();
  const float score = GetScore(true);
  eng::Trace::Emit("gameover", eng::JsonFields().Add("playerWins", playerWins).Add("score", score));
  if (StreamingMode) {
    // Auto-play keeps no high score.
    if (versus) versus->GameOver();
  } else {
    if (DataManager* data = DataManager::Instance()) {
      // Between two people nobody's best is at stake; the count of wins per side is.
      if (IsPerson(false)) {
        // The tally counts the left and the right board of one screen. Over the network "left" is the
        // host, whoever that is this time, and the two machines' stored counts differ.
        if (!OverTheNetwork()) data->AddFriendWin(playerWins);
      } else {
        data->SetHighScore(score, IsCPU ? "C" : "N");
      }
    }
    if (IsCPU) {
      if (versus) versus->GameOver();
    } else if (Popup* popup = Popup::Instance()) {
      popup->OpenPopup("Main_ScoreBoard");
    }
  }
  if (StreamingMode) {
    eng::DelayedCalls::Get().Invoke(this, "LoadStreamingScene", 3.0f, [this] { LoadStreamingScene(); });
  }
}

void LogicManager::LoadStreamingScene() {
  if (GameManager* gm = GameManager::Instance()) gm->LoadStreamingScene();
}

}  // namespace mergeduel
