#pragma once
// A piece: a round body with a level and a side. Pieces are pooled, never destroyed; every path out of play
// goes back to the pool through Desponse.

#include <cstdint>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/routine/Scheduler.hpp"

namespace eng {
class Rigidbody2D;
class SpriteRenderer;
}  // namespace eng

namespace mergeduel {
class LogicManager;

class Circle : public eng::Component {
 public:
  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnTriggerStay2D(eng::Collider2D& other) override;
  void OnTriggerExit2D(eng::Collider2D& other) override;

  void NewCircle(int Lv, bool Isplayer);
  // NewCircle for a piece its controller places (the computer's drops, attack pieces), on either side: made
  // at `at`, where its spawn note says it enters.
  void NewCircle(int Lv, bool Isplayer, eng::Vec2 at);
  // Gives a piece's body the material of its own that SetMat tunes (a pool builds pieces with one).
  static void GiveOwnMaterial(eng::Rigidbody2D& body);
  // Keeps coroutine frames for `count` growths running at once, so that starting them costs no heap call.
  void KeepGrowthRoom(int count);
  void SetMat();
  void SetAddon();
  void SetName();
  int GetLv() const { return Lv + 9 * Tier; }
  void SetLv(int lv);
  void SizeCheck();
  void Lvup(bool objNoScore);
  void Desponse(bool isEffect);
  void SellCircle() { Desponse(true); }
  // Dropped and still in play: active, simulated and not yet returned to the pool.
  bool OnBoard() const;
  // Gives the object the contact key the merge components hear stays on: the full level (plus one) while
  // the piece may merge, else 0, so that stays between pieces that cannot merge pass them by. Called after
  // every change of Lv, Tier or IsMerge.
  void KeepContactKey();
  std::uint32_t MergeKey() const { return IsMerge ? static_cast<std::uint32_t>(GetLv() + 1) : 0u; }
  void truintr() { intr = true; }

  bool Isplayer = false;
  bool IsDrag = false;
  bool IsSetup = false;
  bool IsMerge = false;
  int InteractionCount = 0;
  int NoScoreCount = 0;
  bool NoScore = false;
  eng::Rigidbody2D* rb = nullptr;
  eng::SpriteRenderer* spriteRenderer = nullptr;
  int Lv = 1;
  int Tier = 0;
  float size = 0.9f;
  float overTime = 0.0f;

 private:
  bool intr = false;
  bool intrAsked = false;  // a call to truintr is already waiting
  float rotationMultiplier = 5.0f;
  float rotationSpeed = 0.5f;

 public:
  float accumulatedForce = 0.0f;
  bool rotationV = false;

  int traceId = 0;  // the trace's name for this piece, new at every NewCircle

 private:
  // Desponse, telling the trace whether the piece is taken off for having got out of its container.
  void Remove(bool isEffect, bool gotOut);
  void Make(int Lv, bool Isplayer, const eng::Vec2* at);
  void StartGrowth();
  eng::Routine Growth();
  void ApplyTint();
  // The side's overflow countdown stops watching this piece, if it does.
  void LeaveTimer(LogicManager& lm);
  eng::RoutineHandle growth_ = 0;
  bool inPlay_ = false;  // between NewCircle and its return to the pool
};

}  // namespace mergeduel
