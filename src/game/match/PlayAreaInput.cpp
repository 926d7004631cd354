#include "game/match/PlayAreaInput.hpp"

#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/ui/SideCommands.hpp"
#include "game/versus/UseItem.hpp"

namespace mergeduel {

namespace {
// Whether the waiting piece would be picked up by a press now: the match's own test, before it runs.
bool CanPick(const LogicManager& lm, bool isPlayer, const Circle* held) {
  return held && lm.interactable(isPlayer) && held->IsSetup;
}

// The item whose key was pressed, as the input names it.
int ItemKey(controls::Hand hand) {
  const int place = controls::ItemPressed(hand);
  return place < 0 ? -1 : static_cast<int>(kItemOrder[place]);
}
}  // namespace

PlayAreaInput* PlayAreaInput::Instance() {
  LogicManager* lm = LogicManager::Instance();
  return lm ? lm->gameObject().GetComponent<PlayAreaInput>() : nullptr;
}

bool PlayAreaInput::OnPlayArea(const LogicManager& lm, eng::Vec2 screenPx, bool isPlayer) {
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  const eng::Rect view = cam->pixelRect();
  if (screenPx.x < view.x || screenPx.y < view.y || screenPx.x >= view.x + view.width ||
      screenPx.y >= view.y + view.height) {
    return false;
  }
  return lm.Board(isPlayer).InPlayArea(cam->ScreenToWorldPoint(screenPx));
}

SideInput& PlayAreaInput::Pending(bool isPlayer) { return pending_[SideIndex(isPlayer)]; }

void PlayAreaInput::Update() {
  LogicManager* lm = LogicManager::Instance();
  if (!lm || !eng::InputSystem::TryGet()) return;
  const bool two = lm->IsPerson(false);
  std::array<std::optional<SideInput>, 2> frame;
  if (onlySide) {
    frame[SideIndex(*onlySide)] = ReadPointerSide(*lm, controls::Hand::Both, *onlySide);
    pending_[SideIndex(!*onlySide)] = {};  // the other board's controls are not this screen's
  } else {
    if (lm->IsPerson(true)) frame[0] = ReadPointerSide(*lm, two ? controls::Hand::Left : controls::Hand::Both, true);
    if (two) frame[1] = ReadKeySide(*lm);
  }
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (!frame[i]) continue;
    // The interface's asks since the last frame ride along.
    frame[i]->AddEvents(pending_[i]);
    pending_[i] = {};
  }
  if (exchange) exchange(frame);
  for (const bool isPlayer : {true, false}) {
    if (const auto& in = frame[SideIndex(isPlayer)]) Apply(*lm, isPlayer, *in);
  }
}

void PlayAreaInput::Apply(LogicManager& lm, bool isPlayer, const SideInput& input) {
  lm.ApplyInput(isPlayer, input);
  ApplySideCommands(isPlayer, input);
}

SideInput PlayAreaInput::ReadPointerSide(LogicManager& lm, controls::Hand hand, bool isPlayer) {
  auto& input = *eng::InputSystem::TryGet();
  SideInput in;
  eng::Camera* cam = eng::Camera::main();
  const BoardGeometry& board = lm.Board(isPlayer);
  // The pointer in the world, as the keys below move it: the held piece follows it this frame, and the
  // pointer itself gets there with the next frame's input.
  eng::Vec2 pointer = cam ? cam->ScreenToWorldPoint(input.pointerPosition()) : eng::Vec2{};
  const auto aim = [&] {
    in.aimX = cam ? pointer.x - board.originX : lm.boardSide(isPlayer).aimX - board.originX;
    return in;
  };
  if (lm.IsEndGame) {
    pointerDrag_ = false;
    return aim();
  }
  // What the match will do with this input, followed as it goes, so that the keys below see the piece
  // as the pointer leaves it.
  Circle* held = lm.Waiting(isPlayer);
  bool holding = held && held->IsDrag;
  bool dropped = false;
  const auto press = [&] {
    in.press = true;
    if (!dropped && CanPick(lm, isPlayer, held)) holding = true;
  };

  // Pointer: presses that land on an interface control belong to that control; only presses on the play
  // area (not on the score, the level chain or the bars beside the picture) pick up the piece.
  for (const eng::PointerEvent& ev : input.pointerEvents()) {
    if (ev.kind == eng::PointerEvent::Kind::Down) {
      if (!eng::EventSystem::IsPointerOverUI(ev.position) && OnPlayArea(lm, ev.position, isPlayer)) {
        pointerDrag_ = true;
        press();
      }
    } else if (ev.kind == eng::PointerEvent::Kind::Up && pointerDrag_) {
      pointerDrag_ = false;
      in.release = true;
      if (holding) dropped = true;
      holding = false;
    }
  }

  // Keys move the pointer itself, so the held piece follows it the same way. While a panel covers the
  // board the keys belong to the panel.
  if (lm.IsPause) return aim();
  const bool left = controls::AimLeft(hand);
  const bool right = controls::AimRight(hand);
  const bool dropKeyDown = controls::DropPressed(hand);
  const bool dropKeyUp = controls::DropReleased(hand);
  bool moved = false;
  if ((left || right || dropKeyDown) && held && !holding && cam) {
    // Start from where the piece hangs, not from wherever the mouse was.
    pointer = held->transform().position();
    moved = true;
    press();
  }
  if ((left != right) && held && holding && cam) {
    pointer.x += (right ? 1.0f : -1.0f) * keySpeed * eng::Time::deltaTime();
    pointer.x = eng::Clamp(pointer.x, board.left(), board.right());
    moved = true;
  }
  if (moved) input.InjectPointerMove(cam->WorldToScreenPoint(pointer));
  if (dropKeyUp && !pointerDrag_) in.release = true;
  in.item = ItemKey(hand);
  return aim();
}

SideInput PlayAreaInput::ReadKeySide(LogicManager& lm) {
  SideInput in;
  const BoardGeometry& board = lm.Board(false);
  Circle* held = lm.Waiting(false);
  if (!lm.IsEndGame && !lm.IsPause) {
    constexpr controls::Hand kHand = controls::Hand::Right;
    const bool left = controls::AimLeft(kHand);
    const bool right = controls::AimRight(kHand);
    bool holding = held && held->IsDrag;
    if ((left || right || controls::DropPressed(kHand)) && held && !holding) {
      keyAim_ = held->transform().position().x - board.originX;
      in.press = true;
      holding = CanPick(lm, false, held);
    }
    if ((left != right) && held && holding) {
      keyAim_ += (right ? 1.0f : -1.0f) * keySpeed * eng::Time::deltaTime();
      keyAim_ = eng::Clamp(keyAim_, -board.innerHalfWidth, board.innerHalfWidth);
    }
    if (controls::DropReleased(kHand)) in.release = true;
    in.item = ItemKey(kHand);
  }
  in.aimX = keyAim_;
  return in;
}

}  // namespace mergeduel
