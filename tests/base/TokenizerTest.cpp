/*
 * Checks splitting text into tokens, in one call through SplitString and step by step through the
 * tokenizer. Each NextToken skips delimiters, takes the piece up to the next one and leaves the
 * position there, while GetToken returns the piece found last.
 */
#include "BkStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* text;
  const char* delimiters;
  std::vector<std::string> tokens;
};

// The delimiters are a set of characters, not one separating text: ", " splits at a comma or at a
// blank. An empty set splits nowhere.
TEST(Tokenizer, SplitStringSkipsDelimiterRuns) {
  const SplitCase cases[] = {
      {"a.b.c", ".", {"a", "b", "c"}},
      {"..a..b..", ".", {"a", "b"}},
      {"", ".", {}},
      {"...", ".", {}},
      {"abc", ".", {"abc"}},
      {"daily, process", ", ", {"daily", "process"}},
      {"a b", "", {"a b"}},
  };
  for (const SplitCase& c : cases) {
    std::vector<std::string> out;
    SplitString(c.text, c.delimiters, out);
    EXPECT_EQ(out, c.tokens) << "text '" << c.text << "' at '" << c.delimiters << "'";
  }
}

TEST(Tokenizer, SplitStringAppendsWithoutClearing) {
  std::vector<std::string> out{"kept"};
  SplitString("x,y", ",", out);
  EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(Tokenizer, DefaultDelimiterIsOneBlank) {
  BkStringTokenizer t(" a  b ");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "a");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "b");
  EXPECT_FALSE(t.NextToken());
  // The default set holds the blank alone, so a tab stays inside the token.
  BkStringTokenizer tabs("a\tb");
  ASSERT_TRUE(tabs.NextToken());
  EXPECT_EQ(tabs.GetToken(), "a\tb");
}

// A failed NextToken keeps the old token and Reset moves only the position, so GetToken still
// gives "two" until the next step.
TEST(Tokenizer, KeepsLastTokenAfterTheEndAndRestartsOnReset) {
  BkStringTokenizer t("one,two", ",");
  ASSERT_TRUE(t.NextToken());
  ASSERT_TRUE(t.NextToken());
  EXPECT_FALSE(t.NextToken());
  EXPECT_FALSE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "two");
  t.Reset();
  EXPECT_EQ(t.GetToken(), "two");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "one");
}

TEST(Tokenizer, EmptySourceHasNoToken) {
  BkStringTokenizer t("", ",");
  EXPECT_FALSE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "");
}

TEST(Tokenizer, OneCallDelimitersDoNotReplaceTheStoredSet) {
  BkStringTokenizer t("a.b c.d", " ");
  ASSERT_TRUE(t.NextToken("."));
  EXPECT_EQ(t.GetToken(), "a");
  // The position rests on the '.' after "a", which the stored blank set does not skip.
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.GetToken(), ".b");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.GetToken(), "c.d");
}

}  // namespace
