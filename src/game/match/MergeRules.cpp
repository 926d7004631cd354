/*
 * Answers whether pieces may merge and prunes the group of touching pieces that a merge component
 * passes in. Nothing is stored here: match state is read afresh from LogicManager, and without one
 * the running and level checks say no. The pruning knows the own piece by pointer, not by place,
 * so it still works after SortDeepestFirst has moved that piece from the front.
 */
#include "game/match/MergeRules.hpp"

#include <algorithm>

#include "engine/core/Assert.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"

namespace mergeduel {

namespace merge {

bool MatchRunning() {
  const LogicManager* lm = LogicManager::Instance();
  return lm && !lm->IsEndGame && !lm->IsPause;
}

bool BelowTop(const Circle& own) {
  const LogicManager* lm = LogicManager::Instance();
  return lm && own.GetLv() < lm->GetCircleMaxLv(own.Isplayer);
}

bool PartnerCheck(const Circle& own, const eng::GameObject& other) {
  return BelowTop(own) && other.CompareTag("Circle");
}

bool EqualityCheck(const Circle& own, const Circle& other) {
  return other.GetLv() == own.GetLv() && own.IsMerge && other.IsMerge;
}

bool Deeper(const Circle& a, const Circle& b) {
  const eng::Vec2 p = a.transform().position();
  const eng::Vec2 q = b.transform().position();
  return p.y > q.y || (p.y == q.y && p.x < q.x);
}

void SortDeepestFirst(Group& group) {
  // Insertion sort: stable, and groups are a handful of pieces.
  for (std::size_t i = 1; i < group.size(); ++i) {
    Circle* c = group[i];
    std::size_t j = i;
    // Deeper is strict, so level ties stop the shift and keep their order. Pieces at y 2, 5, 3
    // become 5, 2, 3 and then 5, 3, 2.
    for (; j > 0 && Deeper(*c, *group[j - 1]); --j) group[j] = group[j - 1];
    group[j] = c;
  }
}

bool OwnPieceMissing(eng::Component& component, const Circle* circle) {
  if (circle) return false;
  if (LogicManager* lm = LogicManager::Instance(); lm && lm->circlePool) {
    lm->circlePool->Despawn(&component.gameObject());
  }
  // True even when no pool could take the object: the answer is about the missing piece.
  return true;
}

void Reset(Group& group, Circle* own) {
  group.clear();
  if (own) group.push_back(own);
}

bool Contains(const Group& group, const Circle* c) { return std::find(group.begin(), group.end(), c) != group.end(); }

void Add(Group& group, const Circle* own, Circle* c) {
  if (!Contains(group, c)) group.push_back(c);
  DropOtherLevels(group, own);
}

void DropOtherLevels(Group& group, const Circle* own) {
  // Backwards, so that an erase shifts only entries already checked. `own` must not be null while
  // the group holds a piece, as its Lv is read.
  for (int i = static_cast<int>(group.size()) - 1; i >= 0; --i) {
    const Circle* c = group[static_cast<std::size_t>(i)];
    if (c != own && c->Lv != own->Lv) group.erase(group.begin() + i);
  }
}

void DropOffBoard(Group& group, const Circle* own) {
  std::erase_if(group, [own](const Circle* c) { return c != own && !c->OnBoard(); });
}

void AssertOnBoard([[maybe_unused]] const Group& group) {
#if MERGEDUEL_ASSERTS
  for (const Circle* c : group) MD_ASSERT(c->OnBoard(), "a merge handles only pieces on the board");
#endif
}

void Forget(Group& group, const eng::GameObject& other) {
  if (!other.CompareTag("Circle")) return;
  const Circle* c = other.GetComponent<Circle>();
  std::erase(group, c);
}

}  // namespace merge

}  // namespace mergeduel
