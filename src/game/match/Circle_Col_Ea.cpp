#include "game/match/Circle_Col_Ea.hpp"

#include <algorithm>

#include "engine/pool/ObjectPool.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/GameSettings.hpp"

namespace merge {

bool MatchRunning() {
  const LogicManager* lm = LogicManager::Instance();
  return lm && !lm->IsEndGame && !lm->IsPause;
}

bool PartnerCheck(const Circle& own, const eng::GameObject& other) {
  const LogicManager* lm = LogicManager::Instance();
  return lm && own.GetLv() < lm->GetCircleMaxLv(own.Isplayer) && other.CompareTag("Circle");
}

bool EqualityCheck(const Circle& own, const Circle& other) {
  return other.GetLv() == own.GetLv() && own.IsMerge && other.IsMerge;
}

bool OwnWins(const Circle& own, const Circle& other) {
  const eng::Vec2 a = own.transform().position();
  const eng::Vec2 b = other.transform().position();
  return a.y > b.y || (a.y == b.y && a.x < b.x);
}

bool OwnPieceMissing(eng::Component& component, const Circle* circle) {
  if (circle) return false;
  if (LogicManager* lm = LogicManager::Instance(); lm && lm->circlePool) {
    lm->circlePool->Despawn(&component.gameObject());
  }
  return true;
}

}  // namespace merge

void Circle_Col_Ea::OnEnable() {
  circle = GetComponent<Circle>();
  collidingCircles.clear();
  if (circle) {
    collidingCircles.push_back(circle);
    circle->InteractionCount = 10000;
  }
  mergeLv = GameSettings::Merge();
}

void Circle_Col_Ea::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (mergeLv == 3) return;
  if (merge::OwnPieceMissing(*this, circle)) return;
  MergeCk(*collision.gameObject);
}

void Circle_Col_Ea::OnCollisionStay2D(const eng::Collision2D& collision) { OnCollisionEnter2D(collision); }

void Circle_Col_Ea::OnCollisionExit2D(const eng::Collision2D& collision) {
  if (!collision.gameObject->CompareTag("Circle")) return;
  const Circle* other = collision.gameObject->GetComponent<Circle>();
  std::erase(collidingCircles, other);
}

void Circle_Col_Ea::MergeCk(eng::GameObject& other) {
  if (!merge::MatchRunning() || !merge::PartnerCheck(*circle, other)) return;
  Circle* partner = other.GetComponent<Circle>();
  if (!partner || !merge::EqualityCheck(*circle, *partner)) return;
  if (std::find(collidingCircles.begin(), collidingCircles.end(), partner) == collidingCircles.end()) {
    AddCircle(partner);
  }
  if (static_cast<int>(collidingCircles.size()) == mergeEa) {
    circle->IsMerge = false;
    MergeCircles();
  }
}

void Circle_Col_Ea::AddCircle(Circle* c) {
  if (std::find(collidingCircles.begin(), collidingCircles.end(), c) == collidingCircles.end()) {
    collidingCircles.push_back(c);
  }
  collidingCirclesCheck();
}

void Circle_Col_Ea::collidingCirclesCheck() {
  for (int i = static_cast<int>(collidingCircles.size()) - 1; i >= 0; --i) {
    Circle* c = collidingCircles[static_cast<std::size_t>(i)];
    if (c != circle && c->Lv != circle->Lv) collidingCircles.erase(collidingCircles.begin() + i);
  }
}

void Circle_Col_Ea::MergeCircles() {
  Circle* candidate = nullptr;
  bool objNoScore = false;
  for (Circle* c : collidingCircles) {
    if (!candidate) {
      candidate = c;
    } else {
      const eng::Vec2 p = c->transform().position();
      const eng::Vec2 q = candidate->transform().position();
      if (p.y > q.y || (p.y == q.y && p.x < q.x)) candidate = c;
    }
    objNoScore = c->NoScore;
  }
  if (!candidate) return;
  const std::vector<Circle*> group = collidingCircles;
  for (Circle* c : group) {
    if (c != candidate) c->Desponse(true);
  }
  candidate->Lvup(objNoScore);
  collidingCircles.clear();
  if (circle) collidingCircles.push_back(circle);
}
