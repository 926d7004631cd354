/*
 * Plays the closing sequence of a match. OpenUI has AnimateScores_Lose slide in the rows and start
 * the total, then flies in the lobby button and opens the portrait. The movements are tweens that
 * run on after OpenUI returns, so their callbacks hold weak handles. Start gives the button its
 * handler, and the button accepts presses once its flight has ended.
 */
#include "game/ui/Main_ScoreBoard.hpp"

#include <cstddef>

#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/art/MasterImage.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/GameManager.hpp"
#include "game/ui/FinalScoreCharacter.hpp"

namespace mergeduel {

namespace {
constexpr eng::Vec2 kButtonHome{250.0f, -880.0f};
constexpr float kButtonFlight = 0.7f;
constexpr float kTotalDelay = 1.5f;
constexpr float kRowCountLag = 0.2f;  // a row starts counting a little after it has started to slide
}  // namespace

void Main_ScoreBoard::OnEnable() {
  if (ScoreText) ScoreText->text = "0";
}

void Main_ScoreBoard::Start() {
  eng::Button* button = Button ? Button->GetComponent<eng::Button>() : nullptr;
  if (!button) return;
  button->AddListener([] {
    if (GameManager* gm = GameManager::Instance()) gm->LoadScene("LobbyScene");
  });
}

void Main_ScoreBoard::OpenUI(bool IsWin) {
  (void)IsWin;  // one presentation for every result
  AnimateScores_Lose();

  if (Button) {
    const eng::Vec2 size = Button->size();
    // The starting point scales with the button's size: 200 by 100 gives (-1000, -500).
    Button->anchoredPosition = {-5.0f * size.x, -5.0f * size.y};
    eng::Weak<eng::Button> button(Button->GetComponent<eng::Button>());
    if (button) button->interactable = false;
    Button->gameObject().SetActive(true);
    eng::Tweens::AnchorPos(*Button, kButtonHome, kButtonFlight).SetEase(eng::Ease::OutBack).OnComplete([button] {
      if (button) button->interactable = true;
    });
  }

  if (MasterImage) MasterImage->OpenMasterMaterial();
}

void Main_ScoreBoard::AnimateScores_Lose() {
  LogicManager* lm = LogicManager::Instance();
  if (lm) lm->HaveCircleCheck(true);

  for (std::size_t i = 0; i < ScoreCharacters.size(); ++i) {
    eng::RectTransform* row = ScoreCharacters[i];
    if (!row) continue;
    // With the default spacing of 0.1, the row at index 3 slides after 0.3 s and counts from 0.5
    // s. A null entry still uses up its slot.
    const float delay = delayBetweenEntries * static_cast<float>(i);
    // The current position becomes the slide's target, so each row must be resting in its place
    // when this runs.
    const eng::Vec2 home = row->anchoredPosition;
    row->anchoredPosition = home + startOffset;
    eng::Tweens::AnchorPos(*row, home, duration).SetDelay(delay);
    if (auto* character = row->GetComponent<FinalScoreCharacter>()) character->SetScore(delay + kRowCountLag);
  }

  if (lm) SetScore(lm->GetScore(true), kTotalDelay);
}

void Main_ScoreBoard::AnimateScores_Win() {}

void Main_ScoreBoard::SetScore(float score, float delay) {
  // A zero total needs no tween, since OnEnable has already written "0".
  if (score == 0.0f || !ScoreText) return;
  eng::Weak<eng::Text> label(ScoreText);
  eng::Tweens::Virtual(0.0f, score, 1.0f, [label](float v) { ShowCount(label.get(), v); })
      .SetEase(eng::Ease::Linear)
      .SetDelay(delay)
      .SetOwner(&gameObject());
}

}  // namespace mergeduel
