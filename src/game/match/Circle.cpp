#include "game/match/Circle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioManager.hpp"
#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/Circle_Col_Ea.hpp"
#include "game/match/Circle_Col_Ea_Nodestroy.hpp"
#include "game/match/LogicManager.hpp"
#include "game/match/OverTimerText.hpp"
#include "game/shell/GameSettings.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {
// Computer-side sounds play only when the versus controller allows them.
bool CpuSoundOn() {
  const LogicManager_CPU* cpu = LogicManager_CPU::Instance();
  return cpu && cpu->CPU_Sound_On;
}
}  // namespace

void Circle::Awake() {
  rb = GetComponent<eng::Rigidbody2D>();
  if (rb) rb->SetSimulated(false);
  overTime = 0.0f;
}

void Circle::OnDisable() {
  overTime = 0.0f;
  NoScore = false;
  NoScoreCount = 0;
  // Returning a piece the pool already holds is harmless.
  try {
    Desponse(false);
  } catch (...) {
  }
}

void Circle::NewCircle(int newLv, bool newIsplayer) { Make(newLv, newIsplayer, nullptr); }

void Circle::NewCircle(int newLv, bool newIsplayer, eng::Vec2 at) { Make(newLv, newIsplayer, &at); }

void Circle::Make(int newLv, bool newIsplayer, const eng::Vec2* at) {
  LogicManager* lm = LogicManager::Instance();
  Isplayer = newIsplayer;
  const float s = lm ? lm->GetCircleSize(newLv, Isplayer) : 1.0f;
  if (spriteRenderer && lm) {
    // Crowns and ears reach past the body: they stay inside the container, as if behind its walls and
    // floor. Open upwards, where a piece waits above the walls and attack pieces fall in.
    const BoardGeometry& board = lm->Board(Isplayer);
    constexpr float kOpenAbove = 1000.0f;
    spriteRenderer->clipWorld =
        eng::Rect{board.left(), board.floorY - kOpenAbove, board.right() - board.left(), kOpenAbove};
  }
  // A pooled piece may have served the other board last: its body goes to this board's world.
  if (rb && lm) rb->SetWorldIndex(lm->Board(Isplayer).physicsWorld);
  SetMat();
  SetAddon();
  if (at) {
    transform().SetPosition(*at);
  } else if (lm && lm->IsPerson(Isplayer)) {
    const BoardGeometry& board = lm->Board(Isplayer);
    transform().SetPosition(board.HangPosition(board.originX, s));
  }
  if (rb) rb->SetSimulated(false);
  // A new piece starts upright and still, whatever its last life in the pool left behind.
  transform().SetRotation(0.0f);
  if (spriteRenderer) spriteRenderer->transform().SetLocalRotation(0.0f);
  accumulatedForce = 0.0f;
  Lv = newLv;
  size = s;
  IsSetup = false;
  IsMerge = false;
  KeepContactKey();
  overTime = 0.0f;
  traceId = lm ? lm->NextPieceId() : 0;
  inPlay_ = true;
  gameObject().SetActive(true);
  StartGrowth();
  if (!eng::Trace::enabled()) return;
  const eng::Vec2 p = transform().position();
  eng::JsonFields note;
  note.Add("id", traceId).Add("player", Isplayer).Add("level", newLv).Add("size", size).Add("x", p.x).Add("y", p.y);
  if (NoScore) note.Add("attack", true);  // the versus controller marks its attack pieces before they are made
  eng::Trace::Emit("spawn", note);
}

void Circle::GiveOwnMaterial(eng::Rigidbody2D& body) {
  auto mat = std::make_shared<eng::PhysicsMaterial2D>();
  mat->name = "NewMaterial";
  body.SetSharedMaterial(std::move(mat));
}

void Circle::KeepGrowthRoom(int count) {
  // Made and dropped unstarted: their bodies never run, and their frames stay kept for the real ones.
  std::vector<eng::Routine> made;
  made.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) made.push_back(Growth());
}

void Circle::SetMat() {
  if (!rb) return;
  if (!rb->sharedMaterial()) GiveOwnMaterial(*rb);
  const std::shared_ptr<eng::PhysicsMaterial2D>& mat = rb->sharedMaterial();
  mat->friction = GameSettings::Slider("Friction");
  mat->bounciness = GameSettings::Slider("Bounce");
}

void Circle::SetAddon() {
  const int merge = GameSettings::Merge();
  auto* ea = GetComponent<Circle_Col_Ea>();
  auto* nodestroy = GetComponent<Circle_Col_Ea_Nodestroy>();
  if (ea) ea->SetEnabled(false);
  if (nodestroy) nodestroy->SetEnabled(false);
  if (merge == 3) {
    if (nodestroy) {
      nodestroy->SetEnabled(true);
      nodestroy->mergeEa = 3;
    }
  } else if (ea) {
    ea->SetEnabled(true);
    ea->mergeEa = merge == 2 ? 3 : 2;
  }
}

void Circle::SetName() { gameObject().SetName(fmt::format("Circle_{}", GetLv())); }

void Circle::SetLv(int lv) {
  Lv = lv % 9;
  Tier = lv / 9;
  KeepContactKey();
  SetName();
}

void Circle::StartGrowth() {
  // A new growth replaces one still running, so the older one cannot finish early with a stale size.
  auto& scheduler = eng::Scheduler::Get();
  if (growth_ != 0) scheduler.Stop(growth_);
  growth_ = scheduler.Start(Growth(), &gameObject(), true);
}

eng::Routine Circle::Growth() {
  rotationV = eng::Random::Range(0, 2) == 0;
  const int full = GetLv();
  Lv = full % 9;
  Tier = full / 9;
  SetName();
  const eng::Vec2 start{0.0f, 0.0f};
  const eng::Vec2 target{size, size};
  const float duration = 0.05f;
  float elapsed = 0.0f;
  if (spriteRenderer) {
    if (UIManager* ui = UIManager::Instance()) spriteRenderer->sprite = ui->SelectCharacterImages(Lv, Tier, true);
  }
  if (rb) {
    const float w = GameSettings::Slider("Weight");
    float mass = (w * 100.0f + 1.0f) * (size * size * 10.0f);
    if (w > 0.8f) mass *= size;
    rb->SetMass(mass);
  }
  while (elapsed < duration) {
    const float t = eng::Clamp(elapsed / duration, 0.0f, 1.0f);
    transform().SetLocalScale(start + (target - start) * t);
    elapsed += eng::Time::deltaTime();
    co_await eng::WaitFrame{};
  }
  transform().SetLocalScale(target);
  IsSetup = true;
  IsMerge = true;
  KeepContactKey();
}

void Circle::Lvup(bool objNoScore) {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "a piece levels up only in a match scene");
  const int level = GetLv();
  if (level >= lm->GetCircleMaxLv(Isplayer)) return;

  if (lm->IsCPU) {
    if (!objNoScore) {
      const int e = lm->SideLevel(Isplayer).LvExpansion;
      if (LogicManager_CPU* cpu = LogicManager_CPU::Instance()) {
        cpu->SetScore(&transform(), static_cast<float>(e * e * level + 3), Isplayer);
      }
    }
    if (NoScoreCount > 0) --NoScoreCount;
    NoScore = NoScoreCount > 0;
  }

  const int next = level + 1;
  Lv = next % 9;
  Tier = next / 9;
  KeepContactKey();
  SetName();

  if (lm->effectPool) {
    if (eng::GameObject* burst = lm->effectPool->Spawn("IceP", transform().position(), 0.0f)) {
      burst->transform().SetLocalScale(eng::Vec2{size + 1.0f, size + 1.0f});
    }
  }
  auto& audio = eng::AudioManager::Get();
  if (Isplayer || CpuSoundOn()) audio.Play("Pop sound 1", 1.0f);

  size = lm->GetCircleSize(next, Isplayer);
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("levelup", eng::JsonFields()
                                    .Add("id", traceId)
                                    .Add("player", Isplayer)
                                    .Add("from", level)
                                    .Add("to", next)
                                    .Add("size", size));
  }

  PlayLevel& side = lm->SideLevel(Isplayer);
  if (side.HighCircle < next) {
    if (Isplayer) {
      side.HighCircle = next;
      audio.Play("Powerup upgrade 27");
    } else {
      if (CpuSoundOn()) audio.Play("Powerup upgrade 27");
      side.HighCircle = next;
    }
  }

  if (lm->EarnsGold(Isplayer) && next >= lm->GetCircleMaxLv(Isplayer)) lm->EarnGold(Isplayer, eng::Random::Range(1, 4));
  StartGrowth();
}

void Circle::SizeCheck() {
  LogicManager* lm = LogicManager::Instance();
  MD_ASSERT(lm, "a piece checks its size only in a match scene");
  if (GetLv() < lm->GetCircleMinLv(Isplayer)) {
    Desponse(true);
    return;
  }
  const float wanted = lm->GetCircleSize(GetLv(), Isplayer);
  if (size != wanted) {
    IsMerge = false;
    KeepContactKey();
    size = wanted;
    StartGrowth();
  }
}

void Circle::KeepContactKey() { gameObject().SetContactKey(MergeKey()); }

bool Circle::OnBoard() const { return inPlay_ && rb && rb->simulated() && gameObject().activeInHierarchy(); }

void Circle::Desponse(bool isEffect) { Remove(isEffect, false); }

void Circle::Remove(bool isEffect, bool gotOut) {
  const bool wasInPlay = inPlay_;
  const int level = GetLv();
  IsDrag = false;
  IsSetup = false;
  IsMerge = false;
  if (rb) rb->SetSimulated(false);
  Lv = 0;
  Tier = 0;
  KeepContactKey();
  inPlay_ = false;
  LogicManager* lm = LogicManager::Instance();
  // Off the board is out of the zone, paused or not: a countdown left watching a pooled piece would stand
  // at "06:00" over an empty zone.
  if (lm) LeaveTimer(*lm);
  if (isEffect && lm && lm->effectPool) {
    if (eng::GameObject* burst = lm->effectPool->Spawn("IceP", transform().position(), 0.0f)) {
      burst->SetActive(true);
    }
  }
  if (wasInPlay) {
    if (eng::Trace::enabled()) {
      eng::JsonFields note;
      note.Add("id", traceId).Add("player", Isplayer).Add("level", level).Add("effect", isEffect);
      if (gotOut) note.Add("out", true);
      eng::Trace::Emit("remove", note);
    }
  }
  if (lm && lm->circlePool) lm->circlePool->Despawn(&gameObject());
}

void Circle::ApplyTint() {
  if (!spriteRenderer) return;
  eng::Color c = eng::Color::White();
  const UIManager* ui = UIManager::Instance();
  if (ui && ui->CircleColor.size() >= 3) {
    if (InteractionCount == 2) {
      c = ui->CircleColor[0];
    } else if (InteractionCount == 1) {
      c = ui->CircleColor[1];
    } else if (InteractionCount <= 0) {
      c = ui->CircleColor[2];
    }
  }
  c.a = NoScore ? 0.5f : 1.0f;
  spriteRenderer->color = c;
}

void Circle::Update() {
  MD_ASSERT(gameObject().contactKey() == MergeKey(), "a piece's contact key follows its level and IsMerge");
  LogicManager* lm = LogicManager::Instance();
  const bool isLast = lm && lm->IsWaiting(*this);
  if (rb && !rb->simulated() && !isLast) {
    Desponse(false);
    return;
  }
  // A piece that got out of its container anyway (pushed through a wall by a growing neighbour, say) no
  // longer belongs to the board: it leaves it, with the burst, rather than count where nobody can see it.
  // A paused or ended match leaves the board as it is (an open shop is pricing these pieces).
  if (lm && !lm->IsEndGame && !lm->IsPause && OnBoard() && !lm->Board(Isplayer).Holds(transform().position())) {
    Remove(true, true);
    return;
  }
  ApplyTint();
  if (IsMerge) {
    SizeCheck();
    if (!gameObject().activeInHierarchy()) return;
  }
  if (!isLast) {
    IsDrag = false;
    IsSetup = false;
  } else if (IsDrag) {
    // A held piece follows its side's aim, whichever hand or machine that comes from.
    const float aim = lm->boardSide(Isplayer).aimX;
    transform().SetPosition(lm->Board(Isplayer).HangPosition(aim, transform().localScale().x));
    return;
  }

  float f = accumulatedForce;
  if (f == 0.0f || std::isnan(f)) return;
  f = eng::Clamp(f, -1000.0f, 1000.0f);
  accumulatedForce = f;
  if (std::fabs(f) < 2.0f) {
    accumulatedForce = 0.0f;
    return;
  }
  float a = eng::Time::deltaTime() * rotationSpeed * f;
  if (rotationV) a = -a;
  if (f > 0.0f) {
    accumulatedForce -= std::fabs(a);
  } else {
    accumulatedForce += std::fabs(a);
  }
  if (spriteRenderer) spriteRenderer->transform().Rotate(a);
}

void Circle::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (!intr) {
    // One pending call is enough: the first to land settles it for good.
    if (!intrAsked) {
      intrAsked = true;
      eng::DelayedCalls::Get().Invoke(this, "truintr", 1.0f, [this] { truintr(); });
    }
    return;
  }
  if (std::fabs(accumulatedForce) < 1000.0f) accumulatedForce += collision.relativeVelocity.y * rotationMultiplier;
}

void Circle::OnTriggerStay2D(eng::Collider2D& other) {
  LogicManager* lm = LogicManager::Instance();
  if (!lm || lm->IsEndGame || lm->IsPause || !IsMerge) return;
  if (!other.gameObject().CompareTag("Over")) return;
  overTime += eng::Time::fixedDeltaTime();
  const BoardGeometry& board = lm->Board(Isplayer);
  if (overTime > board.overShowAfter) {
    mergeduel::OverTimerText* timer = Isplayer ? lm->OverTimerText : lm->CpuOverTimerText;
    if (timer) timer->SetTimeCheck(this, true);
  }
  if (overTime >= board.overLimit) {
    if (other.gameObject().name() == "CpuOver") {
      eng::Log::Info("CpuOver");
      lm->GameOver(false);
    } else {
      eng::Log::Info("PlayerOver");
      lm->GameOver(true);
    }
  }
}

void Circle::OnTriggerExit2D(eng::Collider2D& other) {
  LogicManager* lm = LogicManager::Instance();
  if (!lm || lm->IsEndGame || lm->IsPause) return;
  if (!other.gameObject().CompareTag("Over")) return;
  LeaveTimer(*lm);
  overTime = 0.0f;
}

void Circle::LeaveTimer(LogicManager& lm) {
  if (lm.OverTimerText && lm.OverTimerText->TimeChecObject.get() == this && Isplayer) {
    lm.OverTimerText->TimeChecObject.reset();
  }
  if (lm.CpuOverTimerText && lm.CpuOverTimerText->TimeChecObject.get() == this && !Isplayer) {
    lm.CpuOverTimerText->TimeChecObject.reset();
  }
}

}  // namespace mergeduel
