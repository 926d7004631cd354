#include "game/match/Circle_Col_Ea.hpp"

#include "engine/core/Assert.hpp"
#include "game/match/Circle.hpp"
#include "game/match/MergeRules.hpp"
#include "game/shell/GameSettings.hpp"

namespace mergeduel {

Circle_Col_Ea::Circle_Col_Ea() {
  collidingCircles.reserve(merge::kGroupRoom);
  group_.reserve(merge::kGroupRoom);
}

void Circle_Col_Ea::OnEnable() {
  circle = GetComponent<Circle>();
  merge::Reset(collidingCircles, circle);
  if (circle) circle->InteractionCount = 10000;
  mergeLv = GameSettings::Merge();
  // Under merge rule 3 the other merge component does the work; under the others a stay merges only equal
  // pieces, which carry the same contact key.
  IgnoreContacts(mergeLv == 3 ? kNoCollisionEnter | kNoCollisionStay : kNoStayUnlessSameKey);
}

void Circle_Col_Ea::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (mergeLv == 3) return;
  if (merge::OwnPieceMissing(*this, circle)) return;
  MergeCk(*collision.gameObject);
}

void Circle_Col_Ea::OnCollisionStay2D(const eng::Collision2D& collision) { OnCollisionEnter2D(collision); }

void Circle_Col_Ea::OnCollisionExit2D(const eng::Collision2D& collision) {
  merge::Forget(collidingCircles, *collision.gameObject);
}

void Circle_Col_Ea::MergeCk(eng::GameObject& other) {
  // Most touching pairs differ in level: that test goes first, the match and the tag after it.
  Circle* partner = other.GetComponent<Circle>();
  if (!partner || !merge::EqualityCheck(*circle, *partner)) return;
  MD_ASSERT(circle->gameObject().contactKey() == partner->gameObject().contactKey(),
            "equal pieces carry the same contact key");
  if (!merge::MatchRunning() || !merge::PartnerCheck(*circle, other)) return;
  if (!merge::Contains(collidingCircles, partner)) AddCircle(partner);
  merge::DropOffBoard(collidingCircles, circle);
  if (static_cast<int>(collidingCircles.size()) == mergeEa) {
    circle->IsMerge = false;
    circle->KeepContactKey();
    MergeCircles();
  }
}

void Circle_Col_Ea::AddCircle(Circle* c) { merge::Add(collidingCircles, circle, c); }

void Circle_Col_Ea::collidingCirclesCheck() { merge::DropOtherLevels(collidingCircles, circle); }

void Circle_Col_Ea::MergeCircles() {
  merge::AssertOnBoard(collidingCircles);
  Circle* candidate = nullptr;
  bool objNoScore = false;
  for (Circle* c : collidingCircles) {
    if (!candidate || merge::Deeper(*c, *candidate)) candidate = c;
    objNoScore = c->NoScore;
  }
  if (!candidate) return;
  // A copy, into a kept list: the partners' contact ends prune collidingCircles while they leave. Nothing
  // in the loop merges for this piece again, so the list is not in use twice.
  MD_ASSERT(!merging_, "a merge does not start again while it runs");
  merging_ = true;
  group_.assign(collidingCircles.begin(), collidingCircles.end());
  for (Circle* c : group_) {
    if (c != candidate) c->Desponse(true);
  }
  merging_ = false;
  candidate->Lvup(objNoScore);
  merge::Reset(collidingCircles, circle);
}

}  // namespace mergeduel
