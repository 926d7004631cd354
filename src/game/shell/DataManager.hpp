#pragma once
// Everything the game keeps across runs, on the settings store and the save store, and the seeded draw that
// stays the same for the same arguments while the scene lasts.

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/shell/SingletonManager.hpp"

namespace mergeduel {

class DataManager : public SingletonManager<DataManager> {
 public:
  void Awake() override;
  void Start() override;

  // A uniform integer from `min` to `max` - 1, the same for the same arguments while `seed` holds.
  int ModifyNumber(int min, int max, int add) const;
  void NewGame();
  void Load();

  void SetVsCPU(int Lv);
  void SetMerge(int Lv);
  void SetCpuSound();

  float GetHighScore(std::string_view mode) const;
  void SetHighScore(float score, std::string_view mode);
  // A match between two people on one screen ended: one more win for the left or the right board, added to
  // the stored count (two copies of the game keep both).
  void AddFriendWin(bool left);
  static int FriendWins(bool left);
  static const char* FriendWinsKey(bool left) { return left ? "FriendWins_Left" : "FriendWins_Right"; }
  // The key the high scores of `mode` live under with the settings as they are now.
  static std::string HighScoreKey(std::string_view mode);
  // The opponent level in that key: 0 for the solo match ("N"), else the stored "VsCPU" (default 1).
  static int HighScoreOpponent(std::string_view mode);

  // The stored balance as the game uses it: from 0 up to kGoldLimit, whatever the file holds.
  static int Gold();
  bool SubGold(int gold);
  // Adds to the stored balance and traces the gain with the new balance; `traced` off leaves the trace to
  // the caller (a duel between two people writes each board's gain, the same on every machine, instead of
  // this machine's balance).
  void AddGold(int gold, bool traced = true);
  void SetProfileImage(int i, int nb);
  enum class Purchase { Bought, AlreadyOwned, TooDear };
  // The lobby shop's purchase: takes `price` gold and marks picture `i`, variant `nb` as owned, both in one
  // save, or neither when the balance is short (TooDear). A picture the save already marks as owned (another
  // copy of the game bought it meanwhile) costs nothing: it becomes the profile picture instead
  // (AlreadyOwned).
  Purchase BuyProfileImage(int i, int nb, int price);
  // The save key that marks picture `i`, variant `nb` as owned ("P_{0}_{1}").
  static std::string OwnedKey(int i, int nb);

  int ProfileImageName = 1;
  int ProfileImageNb = 6;
  // The right board's picture (character, variant) when a person plays it (the friend over the network):
  // for this scene only, never saved. None: the computer's seeded character.
  std::optional<std::pair<int, int>> OpponentImage;
  int seed = 0;

  static constexpr int kSeedLimit = 3783832;
  // Gold stops here instead of wrapping round.
  static constexpr int kGoldLimit = std::numeric_limits<int>::max();
};

}  // namespace mergeduel
