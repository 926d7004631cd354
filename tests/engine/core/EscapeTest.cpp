/*
 * Feeds byte strings to the escaping functions and compares the exact text, then sends quoted text
 * back through Unquoted. Escaped and OneLine treat control bytes and malformed UTF-8 alike and
 * leave valid UTF-8 as it is; only Escaped also escapes quotes and backslashes, which Quoted needs
 * to mark its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Escape.hpp"

namespace {

TEST(EscapeTest, WhatCouldSplitALineOrReachTheTerminalIsEscaped) {
  struct Case {
    std::string bytes, escaped, oneLine;
  };
  const Case cases[] = {
      {"plain words", "plain words", "plain words"},
      {"*** in database main ***\nPage 2: bad\r\n", "*** in database main ***\\nPage 2: bad\\r\\n",
       "*** in database main ***\\nPage 2: bad\\r\\n"},
      {"\x1b[2Jtab\there", "\\x1B[2Jtab\\there", "\\x1B[2Jtab\\there"},
      {std::string("nul\0end", 7), "nul\\x00end", "nul\\x00end"},
      {"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye", "say \"hi\" \\ bye"},
      {"h\xC3\xB6"
       "he \xE2\x82\xAC \xF0\x9F\x8E\xB2",
       "h\xC3\xB6he \xE2\x82\xAC \xF0\x9F\x8E\xB2", "h\xC3\xB6he \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
      // a lone continuation byte, a cut sequence, an overlong slash, a surrogate, a C1 control (CSI), DEL
      {"\x80|\xC3|\xC0\xAF|\xED\xA0\x80|\xC2\x9B|\x7F", "\\x80|\\xC3|\\xC0\\xAF|\\xED\\xA0\\x80|\\xC2\\x9B|\\x7F",
       "\\x80|\\xC3|\\xC0\\xAF|\\xED\\xA0\\x80|\\xC2\\x9B|\\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::Escaped(c.bytes), c.escaped) << c.escaped;
    EXPECT_EQ(eng::OneLine(c.bytes), c.oneLine) << c.escaped;
  }
  EXPECT_EQ(eng::Quoted("a\"\n"), "\"a\\\"\\n\"");
}

TEST(EscapeTest, QuotedTextReadsBackAndAnythingElseIsRefused) {
  // The explicit length of 8 keeps the bytes after the embedded zero. An empty string must come
  // back as an empty result, distinct from a refusal.
  for (const std::string& bytes : {std::string("127.0.0.1:7000"), std::string("say \"hi\" \\ \t\r\n\x1b"),
                                   std::string("nul\0\xC3|\xC3\xB6", 8), std::string()}) {
    EXPECT_EQ(eng::Unquoted(eng::Quoted(bytes)), bytes) << eng::Quoted(bytes);
  }
  EXPECT_EQ(eng::Unquoted(R"("\x23 is #")"), "# is #");
  // In the last entry the backslash escapes the final quote, so the text never closes.
  for (const char* bad :
       {"", "\"", "no quotes", "\"open", "\"a\"b\"", R"("\q")", R"("\x4")", R"("\xZZ")", R"("end\")"}) {
    EXPECT_FALSE(eng::Unquoted(bad)) << bad;
  }
}

}  // namespace
