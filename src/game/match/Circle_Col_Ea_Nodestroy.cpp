/*
 * Runs merge rule 3 from contact callbacks, steered by each piece's InteractionCount, which every
 * enabling sets back to 3. A contact's begin collects an equal partner in collidingCircles; while
 * counts last, a list of mergeEa pieces goes to MergeCircles, which raises one piece and charges
 * the others. Two equal pieces with spent counts leave through MergeCirclesDestroy, or through
 * OnCollisionStay2D if they were already touching. The merge setting is read in OnEnable, so a
 * change takes effect at the next enabling.
 */
#include "game/match/Circle_Col_Ea_Nodestroy.hpp"

#include "engine/core/Assert.hpp"
#include "engine/core/Time.hpp"
#include "game/match/Circle.hpp"
#include "game/match/MergeRules.hpp"
#include "game/shell/GameSettings.hpp"

namespace mergeduel {

Circle_Col_Ea_Nodestroy::Circle_Col_Ea_Nodestroy() {
  collidingCircles.reserve(merge::kGroupRoom);
  group_.reserve(merge::kGroupRoom);
}

void Circle_Col_Ea_Nodestroy::OnEnable() {
  circle = GetComponent<Circle>();
  merge::Reset(collidingCircles, circle);
  mergeLv = GameSettings::Merge();
  if (circle) circle->InteractionCount = 3;
  // Only merge rule 3 is this component's; under the others its begins and stays do nothing.
  IgnoreContacts(mergeLv != 3 ? kNoCollisionEnter | kNoCollisionStay : 0);
}

void Circle_Col_Ea_Nodestroy::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (mergeLv != 3) return;
  if (merge::OwnPieceMissing(*this, circle)) return;
  if (!merge::MatchRunning() || !merge::PartnerCheck(*circle, *collision.gameObject)) return;
  Circle* p = collision.gameObject->GetComponent<Circle>();
  if (!p) return;
  const int c = circle->InteractionCount;
  const bool equal = merge::EqualityCheck(*circle, *p);
  const bool present = merge::Contains(collidingCircles, p);
  // Spent and unspent pieces do not pair: counts of 1 and 0 return from either branch, whichever
  // piece hears the contact.
  if (c >= 1) {
    if (p->InteractionCount < 1 || !equal) return;
    if (!present) AddCircle(p);
    merge::DropOffBoard(collidingCircles, circle);
    if (static_cast<int>(collidingCircles.size()) == mergeEa) MergeCircles();
  } else {
    if (!equal || p->InteractionCount > 0) return;
    if (!present) AddCircle(p);
    merge::DropOffBoard(collidingCircles, circle);
    if (collidingCircles.size() == 2) MergeCirclesDestroy();
  }
}

void Circle_Col_Ea_Nodestroy::OnCollisionStay2D(const eng::Collision2D& collision) {
  if (mergeLv != 3) return;
  if (merge::OwnPieceMissing(*this, circle)) return;
  // Each stay callback takes off one fixed step, so a piece with several contacts works through
  // the 0.5 s wait faster than the clock.
  if (lastMergeTime > 0.0f) {
    lastMergeTime -= eng::Time::fixedDeltaTime();
    return;
  }
  if (circle->InteractionCount > 0 || !merge::MatchRunning() || !merge::BelowTop(*circle)) return;
  eng::GameObject& other = *collision.gameObject;
  if (other.CompareTag("Circle")) {
    Circle* p = other.GetComponent<Circle>();
    if (!p || !merge::EqualityCheck(*circle, *p) || p->InteractionCount > 0) return;
    // Only the deeper piece acts, so the pair is removed once even though both may hear the
    // contact.
    if (merge::Deeper(*circle, *p)) {
      Circle* own = circle;
      p->Desponse(true);
      own->Desponse(true);
    }
  }
  lastMergeTime = debounceTime;
}

void Circle_Col_Ea_Nodestroy::OnCollisionExit2D(const eng::Collision2D& collision) {
  merge::Forget(collidingCircles, *collision.gameObject);
}

void Circle_Col_Ea_Nodestroy::AddCircle(Circle* c) { merge::Add(collidingCircles, circle, c); }

void Circle_Col_Ea_Nodestroy::collidingCirclesCheck() { merge::DropOtherLevels(collidingCircles, circle); }

void Circle_Col_Ea_Nodestroy::MergeCircles() {
  merge::AssertOnBoard(collidingCircles);
  merge::SortDeepestFirst(collidingCircles);
  Circle* s = collidingCircles.empty() ? nullptr : collidingCircles[0];
  // The deepest piece with a count left rises: with counts 0, 2, 3 from the deepest up, the second
  // is chosen. The third is tried only when mergeEa is 3.
  if (s && s->InteractionCount <= 0) s = collidingCircles.size() > 1 ? collidingCircles[1] : nullptr;
  if (s && mergeEa == 3 && s->InteractionCount <= 0) s = collidingCircles.size() > 2 ? collidingCircles[2] : nullptr;
  if (!s || s->InteractionCount <= 0) return;
  // The riser pays nothing: counts 3, 3, 2 with the first rising become 3, 2, 1.
  for (int i = static_cast<int>(collidingCircles.size()) - 1; i >= 0; --i) {
    Circle* c = collidingCircles[static_cast<std::size_t>(i)];
    if (c != s) --c->InteractionCount;
  }
  s->Lvup(false);
  if (circle) AddCircle(circle);
}

void Circle_Col_Ea_Nodestroy::MergeCirclesDestroy() {
  merge::AssertOnBoard(collidingCircles);
  // A copy, into a kept list: the pieces' contact ends prune collidingCircles while they leave. Nothing in
  // the loop takes a group off for this piece again, so the list is not in use twice.
  MD_ASSERT(!removing_, "a removal does not start again while it runs");
  group_.assign(collidingCircles.begin(), collidingCircles.end());
  merge::SortDeepestFirst(group_);
  // Returns before the flag is raised, so an empty list cannot leave it set.
  if (group_.empty()) return;
  removing_ = true;
  Circle* s = group_[0];
  for (int i = static_cast<int>(group_.size()) - 1; i >= 0; --i) {
    Circle* c = group_[static_cast<std::size_t>(i)];
    if (c != s) c->Desponse(true);
  }
  removing_ = false;
  // The deepest goes last, through a pointer taken from the copied list.
  s->Desponse(true);
}

}  // namespace mergeduel
