#include "game/match/PlayAreaInput.hpp"

#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/Controls.hpp"

namespace mergeduel {

bool PlayAreaInput::OnPlayArea(const LogicManager& lm, eng::Vec2 screenPx) {
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  const eng::Rect view = cam->pixelRect();
  if (screenPx.x < view.x || screenPx.y < view.y || screenPx.x >= view.x + view.width ||
      screenPx.y >= view.y + view.height) {
    return false;
  }
  return lm.Board(true).InPlayArea(cam->ScreenToWorldPoint(screenPx));
}

void PlayAreaInput::Update() {
  LogicManager* lm = LogicManager::Instance();
  auto* input = eng::InputSystem::TryGet();
  if (!lm || !input) return;
  // A match that is over takes nothing more from the pointer or the keys: a piece held as it ended is let
  // go of where it hangs, and the release that follows drops nothing.
  if (lm->IsEndGame) {
    pointerDrag_ = false;
    if (Circle* held = lm->LastCircle.get()) held->IsDrag = false;
    return;
  }

  // Pointer: presses that land on an interface control belong to that control; only presses on the play
  // area (not on the score, the level chain or the bars beside the picture) pick up the piece.
  for (const eng::PointerEvent& ev : input->pointerEvents()) {
    if (ev.kind == eng::PointerEvent::Kind::Down) {
      if (!eng::EventSystem::IsPointerOverUI(ev.position) && OnPlayArea(*lm, ev.position)) {
        pointerDrag_ = true;
        lm->Drag();
      }
    } else if (ev.kind == eng::PointerEvent::Kind::Up && pointerDrag_) {
      pointerDrag_ = false;
      lm->Drop();
    }
  }

  // Keys move the pointer itself, so the held piece follows it the same way. While a panel covers the
  // board the keys belong to the panel.
  if (lm->IsPause) return;
  const bool left = controls::AimLeft();
  const bool right = controls::AimRight();
  const bool dropKeyDown = controls::DropPressed();
  const bool dropKeyUp = controls::DropReleased();
  eng::Camera* cam = eng::Camera::main();
  Circle* held = lm->LastCircle.get();
  if ((left || right || dropKeyDown) && held && !held->IsDrag && cam) {
    // Start from where the piece hangs, not from wherever the mouse was.
    input->InjectPointerMove(cam->WorldToScreenPoint(held->transform().position()));
    lm->Drag();
  }
  if ((left != right) && held && held->IsDrag && cam) {
    eng::Vec2 aim = cam->ScreenToWorldPoint(input->pointerPosition());
    aim.x += (right ? 1.0f : -1.0f) * keySpeed * eng::Time::deltaTime();
    const BoardGeometry& board = lm->Board(true);
    aim.x = eng::Clamp(aim.x, board.left(), board.right());
    input->InjectPointerMove(cam->WorldToScreenPoint(aim));
  }
  if (dropKeyUp && !pointerDrag_) lm->Drop();
}

}  // namespace mergeduel
