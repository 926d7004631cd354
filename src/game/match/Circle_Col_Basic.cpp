#include "game/match/Circle_Col_Basic.hpp"

#include <algorithm>

#include "game/match/Circle.hpp"
#include "game/match/MergeRules.hpp"

namespace mergeduel {

void Circle_Col_Basic::OnEnable() {
  circle = GetComponent<Circle>();
  if (circle) circle->InteractionCount = 1000000;
  // A stay merges only equal pieces, which carry the same contact key.
  IgnoreContacts(kNoStayUnlessSameKey);
}

void Circle_Col_Basic::OnCollisionStay2D(const eng::Collision2D& collision) {
  if (merge::OwnPieceMissing(*this, circle)) return;
  // Most touching pairs differ in level: that test goes first, the match and the tag after it.
  Circle* other = collision.gameObject->GetComponent<Circle>();
  if (!other || !merge::EqualityCheck(*circle, *other)) return;
  if (!merge::MatchRunning() || !merge::PartnerCheck(*circle, *collision.gameObject)) return;
  if (!merge::Deeper(*circle, *other)) return;
  circle->IsMerge = false;
  circle->KeepContactKey();
  if (other->NoScore) {
    circle->NoScore = true;
    circle->NoScoreCount = std::max(circle->NoScoreCount, other->NoScoreCount);
  }
  other->Desponse(false);
  circle->Lvup(false);
}

}  // namespace mergeduel
