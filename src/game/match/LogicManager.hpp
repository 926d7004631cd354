#pragma once
// The match core of a play scene: the player's current piece with its aiming and dropping, the level and
// size of new pieces, the census and score, the low-level sweep and the end of the match.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "game/match/BoardGeometry.hpp"
#include "game/match/BoardSide.hpp"
#include "game/match/PlayLevel.hpp"
#include "game/shell/SingletonManager.hpp"

namespace eng {
class ObjectPool;
class Text;
class RectTransform;
class FloatingNumberTemplate;
}  // namespace eng

namespace mergeduel {

class Circle;
class PlayAreaInput;
class OverTimerText;

class LogicManager : public SingletonManager<LogicManager> {
  // Both boards' values; the names below are references into them. Declared first, so that they exist
  // before the references bind.
  std::array<BoardSide, 2> sides_{};

 public:
  void Start() override;
  void Update() override;

  float GetCircleSize(int lv, bool isPlayer) const;
  int GetCreationLv(bool Isplayer) const;
  int GetCircleMinLv(bool Isplayer) const;
  int GetCircleMaxLv(bool Isplayer) const;
  // Recounts the side's dropped pieces by level into Circle_list_count and returns it.
  const std::map<int, int>& HaveCircleCheck(bool isPlayer);
  // The side's dropped pieces on the board (bodies simulated), in the pool's order.
  std::vector<Circle*> BoardPieces(bool isPlayer) const;
  float GetScore(bool isPlayer);
  // How many pieces the side's container can hold: its area over the square of the smallest piece the side
  // makes now. More than a board really holds (equal pieces that touch merge), which is what a pool needs.
  int BoardCapacity(bool isPlayer) const;
  // Makes room, before play, for everything the boards can need at once: pieces, bursts, their delayed
  // calls, growths and census entries, so that a running match makes no heap call for them. Called at the
  // start of a match and again when pieces get smaller.
  void SizePools();
  void LowLvDestruction(bool isPlayer);
  void CheckEndGame();
  // The player's side; the same for any side a person plays.
  void Drag() { Drag(true); }
  void Drop() { Drop(true); }
  void LastCircleNull() { LastCircleNull(true); }
  void Drag(bool isPlayer);
  void Drop(bool isPlayer);
  void LastCircleNull(bool isPlayer);
  // A person's side takes its input of this frame: the aim, then a press, then a release. Called once a
  // frame for each side a person plays, before the pieces move; what else the input asks (items, the
  // shop, the leave dialog) the match's other parts take from `boardSide(isPlayer).input`.
  void ApplyInput(bool isPlayer, const SideInput& input);
  // The side's waiting piece, if any.
  Circle* Waiting(bool isPlayer) const { return boardSide(isPlayer).waiting.get(); }
  bool IsWaiting(const Circle& c) const;
  // Whether a person plays the side. The player's board is a person's except in auto-play; the other is
  // the computer's unless a scene of two people says so (SetSecondPerson).
  bool IsPerson(bool isPlayer) const { return isPlayer ? !StreamingMode : boardSide(false).person; }
  void SetSecondPerson(bool on) { boardSide(false).person = on; }
  // Moves a piece about to be released sideways by a tiny seeded amount (within its board's clamp), so
  // that pieces dropped at one spot roll off each other instead of balancing in a column. Every drop,
  // the player's and the computer's, goes through here.
  void NudgeAtDrop(Circle& c) const;
  // Whether a piece of side `isPlayer` reaching its board's top level earns gold: the player's board's
  // always, and a second person's board's.
  bool EarnsGold(bool isPlayer) const { return isPlayer || IsPerson(false); }
  // Whether this machine's purse keeps what side `isPlayer`'s board earns: every board played here. In a
  // duel over the network the other board is the friend's, whose own machine keeps its gold.
  bool KeepsGold(bool isPlayer) const;
  // Whether this is a duel over the network: each machine's hands play only their own board.
  bool OverTheNetwork() const { return NetworkHands() != nullptr; }
  // Side `isPlayer`'s board earned `n` gold (drawn alike on every machine): shown over the purse and added to
  // it where KeepsGold says so.
  void EarnGold(bool isPlayer, int n);
  void GameOver(bool Isplayer);
  void LoadStreamingScene();

  // The values of side `isPlayer` (true: the player's board, on the left).
  BoardSide& boardSide(bool isPlayer) { return sides_[SideIndex(isPlayer)]; }
  const BoardSide& boardSide(bool isPlayer) const { return sides_[SideIndex(isPlayer)]; }
  const PlayLevel& SideLevel(bool isPlayer) const { return boardSide(isPlayer).level; }
  PlayLevel& SideLevel(bool isPlayer) { return boardSide(isPlayer).level; }
  // The container of a side. Both start as the player's board at the world origin; a scene with a second
  // board sets that board's before it builds it.
  const BoardGeometry& Board(bool isPlayer) const { return boardSide(isPlayer).board; }
  void SetBoard(bool isPlayer, const BoardGeometry& board) { boardSide(isPlayer).board = board; }
  // A number for the trace, new for every piece made.
  int NextPieceId() { return ++pieceIds_; }
  int LastPieceId() const { return pieceIds_; }
  bool interactable() const { return tInteraction; }
  bool interactable(bool isPlayer) const { return boardSide(isPlayer).interaction; }

  eng::Weak<Circle>& LastCircle = sides_[SideIndex(true)].waiting;
  eng::ObjectPool* circlePool = nullptr;
  eng::ObjectPool* effectPool = nullptr;
  bool IsCPU = false;
  bool IsEndGame = false;
  bool IsPause = false;

 private:
  const PlayAreaInput* NetworkHands() const;
  bool& tInteraction = sides_[SideIndex(true)].interaction;
  float CircleSizeRT = 1.5f;

 public:
  PlayLevel& playLevel = sides_[SideIndex(true)].level;
  PlayLevel& cpuPlayLevel = sides_[SideIndex(false)].level;
  std::map<int, int> Circle_list_count;
  std::map<int, int> Prices;
  eng::Text*& ScoreText = sides_[SideIndex(true)].scoreText;
  class OverTimerText* OverTimerText = nullptr;
  class OverTimerText* CpuOverTimerText = nullptr;
  bool StreamingMode = false;
  eng::FloatingNumberTemplate* GoldAdd = nullptr;
  eng::RectTransform* bas = nullptr;
  bool playerWins = false;
  int BaseScore = 1;
  // The side whose shop is open (it trades that board's pieces) and the side that opened the leave dialog:
  // the player's, unless two people play.
  bool shopSide = true;
  bool pausedBy = true;

 private:
  // The piece `g` holds if it is one of the side's dropped pieces on the board (its body simulated), else
  // null: what the census, the board's list and the clearing of small pieces count.
  static Circle* SidePiece(eng::GameObject& g, bool isPlayer);

  std::vector<std::map<int, int>::node_type> spareCensusNodes_;
  std::vector<eng::GameObject*> lowLevelScratch_;
  int pieceIds_ = 0;
};

// "N0": thousands separated by ",", no decimals, ties to even.
std::string FormatN0(float value);
// The same for a whole number (gold), exactly: a float holds integers only up to 16,777,216.
std::string FormatN0(int value);

}  // namespace mergeduel
