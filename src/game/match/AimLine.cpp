/*
 * Stretches the line each frame from the waiting piece's lower edge to the floor, and hides it
 * through alpha while no drop is possible.
 */
#include "game/match/AimLine.hpp"

#include "engine/render/SpriteRenderer.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"

namespace mergeduel {

void AimLine::Update() {
  if (!line) return;
  const LogicManager* lm = LogicManager::Instance();
  const Circle* piece = lm ? lm->Waiting(isPlayer) : nullptr;
  const bool show = piece && piece->IsSetup && lm->interactable(isPlayer) && !lm->IsEndGame && !lm->IsPause;
  line->color = line->color.WithAlpha(show ? (piece->IsDrag ? 0.9f : 0.45f) : 0.0f);
  if (!show) return;
  const eng::Vec2 p = piece->transform().position();
  const float top = p.y + 0.5f * piece->transform().localScale().y;
  const float length = lm->Board(piece->Isplayer).floorY - top;
  if (length <= 0.0f) return;
  // Position is the line's middle: top -3 and floor 5.4 give length 8.4 and centre 1.2.
  line->transform().SetPosition({p.x, top + 0.5f * length});
  line->transform().SetLocalScale(eng::Vec2{1.0f, length});
}

}  // namespace mergeduel
