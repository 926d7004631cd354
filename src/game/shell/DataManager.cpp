#include "game/shell/DataManager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/Random.hpp"
#include "engine/core/Trace.hpp"
#include "engine/store/Stores.hpp"
#include "game/shell/GameSettings.hpp"

namespace mergeduel {

namespace {
eng::KeyValueStore& Settings() { return eng::Stores::Settings(); }
eng::KeyValueStore& Save() { return eng::Stores::Save(); }

// Below 0 only a hand-edited file goes; the game never takes the balance there.
int ClampGold(int stored) { return std::clamp(stored, 0, DataManager::kGoldLimit); }
int GoldIn(const eng::KeyValueStore::Batch& b) { return ClampGold(b.GetInt("Gold", 0)); }
}  // namespace

void DataManager::Awake() { seed = eng::Random::Range(0, kSeedLimit); }

void DataManager::Start() { Load(); }

int DataManager::ModifyNumber(int min, int max, int add) const {
  // Wraps like 32-bit signed arithmetic.
  const auto s = static_cast<std::uint32_t>(static_cast<std::uint32_t>(seed) + static_cast<std::uint32_t>(add));
  eng::Rng fresh(s);
  return fresh.Range(min, max);
}

void DataManager::NewGame() { seed = eng::Random::Range(0, kSeedLimit); }

void DataManager::Load() {
  // Another copy of the game may have changed the save since the last scene.
  Save().Refresh();
  Settings().Refresh();
  Save().SetInt("P_0_0", 1);  // character 0, variant 0 is always owned
  ProfileImageName = Save().GetInt("ProfileImageName", 0);
  ProfileImageNb = Save().GetInt("ProfileImageNb", 0);
}

void DataManager::SetVsCPU(int Lv) { Settings().SetInt("VsCPU", GameSettings::ClampVsCPU(Lv)); }

void DataManager::SetMerge(int Lv) { Settings().SetInt("Merge", GameSettings::ClampMerge(Lv)); }

void DataManager::SetCpuSound() {
  const int was = GameSettings::CpuSound();
  Settings().SetInt("CpuSound", was == GameSettings::kSoundOn ? GameSettings::kSoundOff : GameSettings::kSoundOn);
}

int DataManager::HighScoreOpponent(std::string_view mode) { return mode == "N" ? 0 : GameSettings::VsCPU(1); }

std::string DataManager::HighScoreKey(std::string_view mode) {
  return fmt::format("HighScore_{}_{}_{}", mode, HighScoreOpponent(mode), GameSettings::Merge());
}

float DataManager::GetHighScore(std::string_view mode) const { return Save().GetFloat(HighScoreKey(mode), 0.0f); }

void DataManager::SetHighScore(float score, std::string_view mode) {
  const std::string key = HighScoreKey(mode);
  // Decided on the stored best at the moment of writing: another copy of the game may have raised it.
  const bool written = Save().Change([key, score](eng::KeyValueStore::Batch& b) {
    if (b.GetFloat(key, 0.0f) > score) return false;
    b.SetFloat(key, score);
    return true;
  });
  eng::Trace::Emit("highscore", eng::JsonFields().Add("key", key).Add("value", score).Add("written", written));
}

void DataManager::AddFriendWin(bool left) {
  const char* key = FriendWinsKey(left);
  Save().Change([key](eng::KeyValueStore::Batch& b) {
    const int n = b.GetInt(key, 0);
    b.SetInt(key, n < std::numeric_limits<int>::max() ? n + 1 : n);
    return true;
  });
  if (eng::Trace::enabled()) {
    eng::Trace::Emit("tally", eng::JsonFields().Add("left", FriendWins(true)).Add("right", FriendWins(false)));
  }
}

int DataManager::FriendWins(bool left) { return std::max(0, Save().GetInt(FriendWinsKey(left), 0)); }

int DataManager::Gold() { return ClampGold(Save().GetInt("Gold", 0)); }

bool DataManager::SubGold(int gold) {
  const bool paid = Save().Change([gold](eng::KeyValueStore::Batch& b) {
    const int balance = GoldIn(b);
    if (balance < gold) return false;
    b.SetInt("Gold", balance - gold);
    return true;
  });
  if (paid && eng::Trace::enabled()) {
    eng::Trace::Emit("gold", eng::JsonFields().Add("add", -gold).Add("balance", Gold()));
  }
  return paid;
}

void DataManager::AddGold(int gold, bool traced) {
  // Added to the stored balance, not to the one read at start-up, so two copies of the game keep both gains.
  Save().Change([gold](eng::KeyValueStore::Batch& b) {
    const std::int64_t sum = std::int64_t{GoldIn(b)} + gold;
    b.SetInt("Gold", static_cast<int>(std::clamp<std::int64_t>(sum, 0, kGoldLimit)));
    return true;
  });
  if (traced && eng::Trace::enabled()) {
    eng::Trace::Emit("gold", eng::JsonFields().Add("add", gold).Add("balance", Gold()));
  }
}

void DataManager::SetProfileImage(int i, int nb) {
  ProfileImageName = i;
  ProfileImageNb = nb;
  // Both halves of the choice or neither: half of it would name a picture the player never chose.
  Save().Change([i, nb](eng::KeyValueStore::Batch& b) {
    b.SetInt("ProfileImageName", i);
    b.SetInt("ProfileImageNb", nb);
    return true;
  });
}

std::string DataManager::OwnedKey(int i, int nb) { return fmt::format("P_{}_{}", i, nb); }

DataManager::Purchase DataManager::BuyProfileImage(int i, int nb, int price) {
  const std::string key = OwnedKey(i, nb);
  // The gold and the picture change in one transaction: a crash between them would take the gold and give
  // nothing. Ownership is read there too, with the balance: the shop on screen may be older than the file.
  const bool bought = Save().Change([key, price](eng::KeyValueStore::Batch& b) {
    if (b.GetInt(key, 0) == 1) return false;
    const int gold = GoldIn(b);
    if (gold < price) return false;
    b.SetInt("Gold", gold - price);
    b.SetInt(key, 1);
    return true;
  });
  if (bought) {
    eng::Trace::Emit("gold", eng::JsonFields().Add("add", -price).Add("balance", Gold()));
    return Purchase::Bought;
  }
  // A declined change leaves the store showing what the file held inside it.
  if (Save().GetInt(key, 0) != 1) return Purchase::TooDear;
  SetProfileImage(i, nb);
  return Purchase::AlreadyOwned;
}

}  // namespace mergeduel
