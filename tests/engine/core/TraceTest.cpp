// Trace lines: the frame, the event and the fields in the order added, quoted and escaped as JSON, whatever
// their length (lines are built in room on the stack and grow past it).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Trace.hpp"

namespace {

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Trace::SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override { eng::Trace::SetSink({}); }
  std::vector<std::string> lines;
};

TEST_F(TraceTest, FieldsAreWrittenInOrderAndEscaped) {
  eng::JsonFields inner;
  inner.Add("n", 3).Add("f", 0.1f);
  eng::Trace::Emit("e\"v", eng::JsonFields()
                               .Add("text", "a\"b\\c\nd\te\x01")
                               .Add("yes", true)
                               .Add("big", std::int64_t{-9007199254740993})
                               .Add("nan", std::nanf(""))
                               .Add("d", 2.5)
                               .Add("inner", inner)
                               .Add("none", eng::JsonFields()));
  eng::Trace::Emit("bare");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], R"({"frame":0,"event":"e\"v","text":"a\"b\\c\nd\te\u0001","yes":true,"big":-9007199254740993,)"
                      R"("nan":null,"d":2.5,"inner":{"n":3,"f":0.1},"none":{}})");
  EXPECT_EQ(lines[1], R"({"frame":0,"event":"bare"})");
}

TEST_F(TraceTest, LongFieldsGrowPastTheirRoom) {
  const std::string longText(3000, 'x');
  eng::JsonFields fields;
  for (int i = 0; i < 40; ++i) fields.Add("k", i);
  fields.Add("long", longText);
  const eng::JsonFields copy = fields;  // a copy holds the same fields
  eng::Trace::Emit("long", copy);
  ASSERT_EQ(lines.size(), 1u);
  std::string expected = R"({"frame":0,"event":"long")";
  for (int i = 0; i < 40; ++i) expected += ",\"k\":" + std::to_string(i);
  expected += ",\"long\":\"" + longText + "\"}";
  EXPECT_EQ(lines[0], expected);
}

}  // namespace
