/*
 * Lays out the scene that the chain and score board tests share, and gives them direct pointers
 * into it. Build comes first: it loads the scene and sets every pointer, and a second call
 * replaces them all. Drop then adds pieces through the controller's pool, and Open starts the
 * board's closing sequence. MakeCell serves both the chain and the score rows, so their cells have
 * the same parts.
 */
#pragma once
// A small solo-match scene for the result screens: the shell managers, a paused match controller whose
// census the test controls through the piece pool, a score board of nine rows (built switched off, as the
// popup navigator keeps it until the match ends) and a live chain of nine cells.

#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/art/CharacterImage.hpp"
#include "game/art/MasterImage.hpp"
#include "game/art/UIManager.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/scenes/MatchScenes.hpp"
#include "game/scenes/SceneKit.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/DataManager.hpp"
#include "game/ui/FinalScoreCharacter.hpp"
#include "game/ui/Main_ScoreBoard.hpp"
#include "game/ui/Relationship.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace results {

namespace kit = mergeduel::kit;

// Length of both the chain and the board; cell and row numbers run from 0 to 8.
inline constexpr int kCells = 9;

// A cell with its picture, arrow and count below `parent`.
inline Relationship* MakeCell(eng::Scene& s, eng::GameObject* parent, int id, bool live) {
  eng::RectTransform* r = kit::Rect(s, parent, "Cell" + std::to_string(id), {0.5f, 0.5f}, {0, 0}, {120, 120});
  auto* cell = r->gameObject().AddComponent<Relationship>();
  cell->IdNumber = id;
  cell->isStart = live;
  auto* picture = kit::Rect(s, &r->gameObject(), "Picture", {0.5f, 0.5f}, {0, 0}, {100, 100})
                      ->gameObject()
                      .AddComponent<CharacterImage>();
  // The background sits on the picture's own object and the face on a child, so that each has an
  // image and colour of its own.
  picture->BgImage = picture->gameObject().AddComponent<eng::Image>();
  picture->Image = kit::Rect(s, &picture->gameObject(), "Face", {0.5f, 0.5f}, {0, 0}, {90, 90})
                       ->gameObject()
                       .AddComponent<eng::Image>();
  cell->CharacterImage = picture;
  cell->ArrowImage =
      kit::Rect(s, &r->gameObject(), "Arrow", {1.0f, 0.5f}, {30, 0}, {40, 40})->gameObject().AddComponent<eng::Image>();
  // Starts empty, so any number a test reads here was written by a refresh.
  cell->AmountText = kit::Label(s, &r->gameObject(), "Amount", {0.5f, 0.0f}, {0, -20}, {100, 50}, "", 36, kit::kInk);
  return cell;
}

// The pointers belong to the loaded scene, not to the fixture, and are null until Build has run.
class ResultsFixture : public test::GameFixture {
 protected:
  void Build() {
    // Both lists are filled by push_back, so without clearing them a second Build would leave old
    // pointers at the indexes the tests use.
    rows.clear();
    chain.clear();
    placed_ = 0;
    LoadScene([this](eng::Scene& s) {
      // Must come before the lookup below, which expects to find "Managers" already made.
      mergeduel::BuildSceneBasics(s);
      eng::GameObject* managers = s.Find("Managers", true);
      data = managers->AddComponent<DataManager>();
      ui = managers->AddComponent<UIManager>();
      FillArt(*ui);
      // The controller comes before the container and the pools, since the one needs its board and
      // the other the controller itself.
      lm = s.CreateObject("LogicManager")->AddComponent<LogicManager>();
      mergeduel::BuildContainer(s, lm->Board(true), "Over");
      mergeduel::BuildPools(s, *lm);
      lm->IsPause = true;  // no piece of its own, no merges: the census is the test's

      eng::GameObject* canvas = kit::Canvas(s, "Canvas", 0);
      eng::GameObject* chainRow = &kit::Rect(s, canvas, "Chain", {0.5f, 1.0f}, {0, -200}, {1000, 150})->gameObject();
      for (int k = 0; k < kCells; ++k) chain.push_back(MakeCell(s, chainRow, k, true));

      eng::RectTransform* boardRect = kit::Fill(s, canvas, "Main_ScoreBoard");
      board = boardRect->gameObject().AddComponent<Main_ScoreBoard>();
      eng::GameObject* b = &boardRect->gameObject();
      board->ScoreText = kit::Label(s, b, "Total", {0.5f, 1.0f}, {0, -100}, {600, 120}, "-", 90, kit::kInk);
      for (int k = 0; k < kCells; ++k) {
        // Row k sits at y = -300 - 120k, so row 8 is at -1260; at a height of 110 the rows stay 10
        // apart.
        eng::RectTransform* row =
            kit::Rect(s, b, "Row" + std::to_string(k), {0.5f, 1.0f}, {0, -300.0f - 120.0f * k}, {900, 110});
        auto* character = row->gameObject().AddComponent<FinalScoreCharacter>();
        character->Relationship = MakeCell(s, &row->gameObject(), k, true);
        character->ScoreText =
            kit::Label(s, &row->gameObject(), "Points", {1.0f, 0.5f}, {-20, 0}, {300, 100}, "-", 50, kit::kInk);
        // Added to both lists together, so index k means the same row in ScoreCharacters and in
        // `rows`.
        board->ScoreCharacters.push_back(row);
        rows.push_back(character);
      }
      // The 400 by 160 size matters: ScoreBoardTest derives the button's starting point from it.
      // The button begins hidden, so a test can see the board switch it on.
      eng::Button* back = kit::TextButton(s, b, "Back", {0.0f, 1.0f}, {0, 0}, {400, 160}, "Lobby", kit::kCalm, nullptr);
      back->gameObject().SetActive(false);
      board->Button = back->GetComponent<eng::RectTransform>();
      button = back;

      eng::RectTransform* portraitRect = kit::Rect(s, b, "Portrait", {0.5f, 0.5f}, {0, 0}, {500, 500});
      auto* portraitImage = portraitRect->gameObject().AddComponent<eng::Image>();
      portraitImage->material = eng::MakeMaterial("Portrait");
      // Starts at 1, away from the value that the finished fade is checked against.
      portraitImage->material->SetFloat(eng::kFadeAmount, 1.0f);
      portraitImage->gameObject().SetActive(false);
      // The fader has an object of its own, apart from the portrait image, which starts switched
      // off.
      auto* portrait = s.CreateObject("PortraitFade", b)->AddComponent<MasterImage>();
      portrait->ShopMasterImage = portraitImage;
      portrait->AddEf = false;
      board->MasterImage = portrait;
      b->SetActive(false);
    });
  }

  // `count` dropped pieces of full level `level` on the player's board, spread along the floor.
  void Drop(int level, int count) {
    // `level` is the full level, not a cell number. The x positions run from -2.0 to 2.0 in steps
    // of 0.8 and start over with the seventh piece. The counter carries on between calls: after
    // three pieces the next call begins at x = 0.4.
    for (int i = 0; i < count; ++i) {
      eng::GameObject* g = lm->circlePool->Spawn("Circle");
      auto* c = g->GetComponent<Circle>();
      c->NewCircle(level, true);
      c->transform().SetPosition({-2.0f + 0.8f * static_cast<float>(placed_++ % 6), 4.0f});
      // Simulation goes on last, once the level and the position are set, so the piece falls from
      // its own place.
      c->rb->SetSimulated(true);
    }
  }

  // What the popup navigator does at the end of a solo match.
  void Open(bool isWin) {
    // Build leaves the board switched off, so it is turned on before OpenUI starts the sequence.
    board->gameObject().SetActive(true);
    board->OpenUI(isWin);
  }

  DataManager* data = nullptr;
  UIManager* ui = nullptr;
  LogicManager* lm = nullptr;
  Main_ScoreBoard* board = nullptr;
  std::vector<FinalScoreCharacter*> rows;
  std::vector<Relationship*> chain;
  eng::Button* button = nullptr;

 private:
  // Pieces dropped since the last Build; it only picks the next x position.
  int placed_ = 0;
};

}  // namespace results

}  // namespace mergeduel
