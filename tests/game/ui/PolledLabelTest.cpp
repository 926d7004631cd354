#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.hpp"
#include "engine/store/Stores.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/PolledLabel.hpp"
#include "support/GameFixture.hpp"

namespace mergeduel {

namespace {

class PolledLabelTest : public test::GameFixture {};

// A label with a version builds its text only when the version moves; without one, at every poll.
TEST_F(PolledLabelTest, AVersionedLabelIsReadOnlyWhenItsVersionChanges) {
  for (const bool versioned : {true, false}) {
    SCOPED_TRACE(versioned ? "versioned" : "plain");
    int reads = 0;
    int value = 5;
    eng::Text* text = nullptr;
    LoadScene([&](eng::Scene& s) {
      eng::GameObject* go = s.CreateObject("Caption");
      text = go->AddComponent<eng::Text>();
      auto* poll = go->AddComponent<PolledLabel>();
      poll->label = text;
      poll->period = 0.05f;
      poll->source = [&] {
        ++reads;
        return "caption " + std::to_string(value) + " long enough to leave the short-string room";
      };
      if (versioned) poll->version = [&] { return value; };
    });
    Step(40);  // several polls with the value unchanged
    if (versioned) {
      EXPECT_EQ(reads, 1);
    } else {
      EXPECT_GT(reads, 3);
    }
    const int before = reads;
    value = 6;
    Step(10);
    EXPECT_EQ(text->text, "caption 6 long enough to leave the short-string room");
    if (versioned) {
      EXPECT_EQ(reads, before + 1);
    }
  }
}

// The balance is a whole number and is shown as one, however large.
TEST_F(PolledLabelTest, GoldIsShownExactly) {
  const struct {
    int gold;
    const char* shown;
  } cases[] = {{0, "0"}, {16777217, "16,777,217"}, {2147483647, "2,147,483,647"}};
  for (const auto& c : cases) {
    eng::Stores::Save().SetInt("Gold", c.gold);
    EXPECT_EQ(PolledLabel::Gold(), c.shown);
  }
}

}  // namespace

}  // namespace mergeduel
