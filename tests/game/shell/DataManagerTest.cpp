/*
 * Drives the data manager through a real scene and real key-value files, then checks both what it
 * answers and what it left in the stores. Settings go to one store; gold, best scores and the
 * chosen picture go to the other. Most tests load a small scene first, because the manager takes
 * its stored values when the scene starts, and then read the store directly to see the effect.
 * Further tests edit the save file behind the engine's back, open a second connection to it, or
 * restart the engine, so in-memory values alone cannot pass them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/store/KeyValueStore.hpp"
#include "engine/store/Stores.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/shell/DataManager.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class DataManagerTest : public test::GameFixture {
 protected:
  // A scene with only the shell and the data manager.
  DataManager& Load() {
    // Each call replaces the running scene, so a reference kept from an earlier call belongs to a
    // manager that is gone. Take the returned one afresh after every load or restart.
    LoadScene([](eng::Scene& s) {
      mergeduel::BuildSceneBasics(s);
      s.CreateObject("Data")->AddComponent<DataManager>();
    });
    return *DataManager::Instance();
  }
  eng::KeyValueStore& settings() { return eng::Stores::Settings(); }
  eng::KeyValueStore& save() { return eng::Stores::Save(); }
};

TEST_F(DataManagerTest, FirstRunDefaults) {
  // The builder runs before the scene starts, so these capture the fields' initial values, 1 and
  // 6. Starting the scene then replaces them with 0 and 0 from an empty save. The -1 would show
  // that the builder never ran.
  int nameBeforeStart = -1, nbBeforeStart = -1;
  LoadScene([&](eng::Scene& s) {
    auto* dm = s.CreateObject("Data")->AddComponent<DataManager>();
    nameBeforeStart = dm->ProfileImageName;
    nbBeforeStart = dm->ProfileImageNb;
  });
  EXPECT_EQ(nameBeforeStart, 1);
  EXPECT_EQ(nbBeforeStart, 6);
  DataManager& dm = *DataManager::Instance();
  EXPECT_EQ(dm.ProfileImageName, 0);
  EXPECT_EQ(dm.ProfileImageNb, 0);
  EXPECT_EQ(save().GetInt("P_0_0", 0), 1);
  // A stored 0 and a missing key look the same through this default, which is why HasKey is asked
  // as well.
  EXPECT_EQ(save().GetInt("Gold", 0), 0);
  EXPECT_FALSE(save().HasKey("Gold")) << "nothing is written for gold until it changes";
  EXPECT_EQ(dm.GetHighScore("N"), 0.0f);
  EXPECT_EQ(dm.GetHighScore("C"), 0.0f);
  EXPECT_GE(dm.seed, 0);
  EXPECT_LT(dm.seed, DataManager::kSeedLimit);
}

TEST_F(DataManagerTest, SettingsAreClampedOrToggled) {
  DataManager& dm = Load();
  struct Case {
    int in, vs, merge;
  };
  // One input goes to both setters, whose upper ends differ: 7 becomes 4 for VsCPU but 3 for
  // Merge. Both share the lower end 1, so 0 and -2 come out as 1, while 2 passes unchanged.
  for (const Case c : {Case{0, 1, 1}, Case{7, 4, 3}, Case{5, 4, 3}, Case{-2, 1, 1}, Case{2, 2, 2}}) {
    dm.SetVsCPU(c.in);
    dm.SetMerge(c.in);
    EXPECT_EQ(settings().GetInt("VsCPU", 0), c.vs) << c.in;
    EXPECT_EQ(settings().GetInt("Merge", 0), c.merge) << c.in;
  }
  // With nothing stored the toggle behaves as if the value were 1: it moves to 2, then back to 1.
  dm.SetCpuSound();
  EXPECT_EQ(settings().GetInt("CpuSound", 0), 2);
  dm.SetCpuSound();
  EXPECT_EQ(settings().GetInt("CpuSound", 0), 1);
}

TEST_F(DataManagerTest, HighScoreKeysFollowModeAndSettings) {
  DataManager& dm = Load();
  settings().SetInt("Merge", 2);
  settings().SetInt("VsCPU", 4);
  // The key is built from the mode, the versus level and the merge setting, in that order. Mode
  // "N" puts 0 in the versus place even though VsCPU is 4 here.
  EXPECT_EQ(DataManager::HighScoreKey("N"), "HighScore_N_0_2");
  EXPECT_EQ(DataManager::HighScoreKey("C"), "HighScore_C_4_2");
  settings().DeleteKey("Merge");
  settings().DeleteKey("VsCPU");
  EXPECT_EQ(DataManager::HighScoreKey("N"), "HighScore_N_0_1");
  EXPECT_EQ(DataManager::HighScoreKey("C"), "HighScore_C_1_1") << "versus level defaults to 1 in the key";

  // With both settings deleted this is the very key GetHighScore("N") builds, so writing the store
  // directly sets the best score to beat.
  save().SetFloat("HighScore_N_0_1", 150.0f);
  dm.SetHighScore(120.0f, "N");
  EXPECT_EQ(dm.GetHighScore("N"), 150.0f) << "a lower score leaves the best";
  save().SetFloat("HighScore_N_0_1", 100.0f);
  dm.SetHighScore(120.0f, "N");
  EXPECT_EQ(dm.GetHighScore("N"), 120.0f);
  dm.SetHighScore(120.0f, "N");
  EXPECT_EQ(dm.GetHighScore("N"), 120.0f);
  EXPECT_EQ(dm.GetHighScore("C"), 0.0f) << "modes are kept apart";
}

TEST_F(DataManagerTest, GoldNeverGoesBelowZero) {
  DataManager& dm = Load();
  // 24 is one short, so the refusal must leave the balance whole. One more makes exactly 25, which
  // may be spent down to 0.
  dm.AddGold(24);
  EXPECT_FALSE(dm.SubGold(25));
  EXPECT_EQ(save().GetInt("Gold", 0), 24);
  dm.AddGold(1);
  EXPECT_TRUE(dm.SubGold(25));
  EXPECT_EQ(save().GetInt("Gold", -1), 0);
}

TEST_F(DataManagerTest, GoldStopsAtItsLimitAndReadsInRange) {
  constexpr int kMax = DataManager::kGoldLimit;
  struct Case {
    std::int64_t onFile;  // as a hand-edited file may hold it
    int add, after;
  };
  // kMax - 1 plus 3 would pass the limit by 2 and is held at kMax. The -5 counts as 0 before the
  // gain, so adding 2 gives 2 and not -3.
  const Case cases[] = {
      {kMax, 3, kMax}, {kMax - 1, 3, kMax}, {std::int64_t{1} << 40, 1, kMax}, {-5, 2, 2}, {100, 2, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onFile);
    // The engine has to let go of its store before the file is changed underneath it; StartEngine
    // below opens it again and reads the edited value.
    engine.reset();
    {
      // The row must exist first: an UPDATE that matches no row still returns SQLITE_OK and would
      // leave the case untested.
      auto raw = eng::KeyValueStore::Open(dataDir.path() / "save.db", "save");
      raw->SetInt("Gold", 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir.path() / "save.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE kv SET ival = " + std::to_string(c.onFile) + " WHERE key = 'Gold'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    StartEngine();
    DataManager& dm = Load();
    EXPECT_EQ(DataManager::Gold(), std::clamp<std::int64_t>(c.onFile, 0, kMax)) << "read into range";
    dm.AddGold(c.add);
    EXPECT_EQ(DataManager::Gold(), c.after);
    EXPECT_EQ(save().GetInt("Gold", 0), c.after);
  }
}

TEST_F(DataManagerTest, GainsAddToWhatAnotherCopyOfTheGameSaved) {
  DataManager& dm = Load();
  dm.AddGold(10);
  save().SetFloat("HighScore_N_0_1", 100.0f);
  // A second copy of the game on the same data folder, with its own connection.
  auto other = eng::KeyValueStore::Open(save().file(), "save");
  // The file now holds 10 + 40 = 50. Adding 3 to a remembered 10 would give 13 and lose the other
  // copy's gain.
  other->SetInt("Gold", other->GetInt("Gold", 0) + 40);
  other->SetFloat("HighScore_N_0_1", 500.0f);

  dm.AddGold(3);
  EXPECT_EQ(save().GetInt("Gold", 0), 53) << "both copies' gold is kept";
  EXPECT_TRUE(dm.SubGold(50)) << "spending sees the other copy's gold";
  EXPECT_EQ(save().GetInt("Gold", 0), 3);
  dm.SetHighScore(300.0f, "N");
  EXPECT_EQ(dm.GetHighScore("N"), 500.0f) << "a best score never goes down";
  dm.SetHighScore(600.0f, "N");
  // The other connection rereads the file here before its values are compared.
  other->Refresh();
  EXPECT_EQ(other->GetFloat("HighScore_N_0_1", 0.0f), 600.0f);
  EXPECT_EQ(other->GetInt("Gold", 0), 3);

  other->SetInt("ProfileImageName", 5);
  EXPECT_EQ(Load().ProfileImageName, 5) << "a new scene reads what the other copy chose";
}

TEST_F(DataManagerTest, ValuesSurviveARestart) {
  {
    DataManager& dm = Load();
    dm.AddGold(30);
    dm.SetProfileImage(4, 7);
    // Set before the score, because the merge setting is part of the key: the 321 lands under
    // HighScore_N_0_3.
    dm.SetMerge(3);
    dm.SetHighScore(321.0f, "N");
  }
  StartEngine();
  DataManager& dm = Load();
  EXPECT_EQ(save().GetInt("Gold", 0), 30);
  EXPECT_EQ(dm.ProfileImageName, 4);
  EXPECT_EQ(dm.ProfileImageNb, 7);
  EXPECT_EQ(settings().GetInt("Merge", 1), 3);
  EXPECT_EQ(dm.GetHighScore("N"), 321.0f);
  EXPECT_EQ(save().GetFloat("HighScore_N_0_3", 0.0f), 321.0f);
}

TEST_F(DataManagerTest, ModifyNumberIsStableWithinAScene) {
  DataManager& dm = Load();
  // The result lies from the first argument up to, but not including, the second, and repeats for
  // the same seed and third argument.
  const int a = dm.ModifyNumber(0, 9, 99999);
  EXPECT_EQ(dm.ModifyNumber(0, 9, 99999), a);
  EXPECT_GE(a, 0);
  EXPECT_LT(a, 9);
  // The range 1 to 2 holds the single value 1, whatever is added. The empty range 3 to 3 yields
  // its lower end.
  for (int add = 0; add < 50; ++add) EXPECT_EQ(dm.ModifyNumber(1, 2, add), 1);
  EXPECT_EQ(dm.ModifyNumber(3, 3, 7), 3);
  dm.seed = 2147483647 - 5;  // seed + add wraps
  const int wrapped = dm.ModifyNumber(0, 9, 99999);
  EXPECT_EQ(dm.ModifyNumber(0, 9, 99999), wrapped);

  // Across scenes the seed is drawn again: over a few loads the draw changes at least once.
  bool changed = false;
  // With nine possible results, two loads may well agree by chance, so up to ten more are tried
  // before the test fails.
  const int first = Load().ModifyNumber(0, 9, 99999);
  for (int i = 0; i < 10 && !changed; ++i) changed = Load().ModifyNumber(0, 9, 99999) != first;
  EXPECT_TRUE(changed);
}

}  // namespace

}  // namespace mergeduel
