/*
 * Runs log patterns through the three stages that turn them into text. BkFindPatternCommand
 * locates each command, the converters write one piece of a record apiece, and BkPatternLayout
 * compiles its format property into such pieces and ends the result with a newline. The records
 * carry a fixed time, so dates can be compared as exact text. Widths get their own tests because
 * they come from free text in the pattern and must stay within kMaxWidth.
 */
#include "BkLoggerImpl.h"
#include "BkPatternConverter.h"
#include "BkPatternLayout.h"
#include "BkPatternScanner.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const int64_t kNineOhFive = UtcTime(2012, 3, 7, 9, 5, 7);

std::string FormatWith(BkPatternLayout& layout, const BkLogRecord& record) {
  std::stringstream out;
  layout.Format(out, record);
  return out.str();
}

struct PatternCase {
  const char* pattern;
  int level;
  const char* message;
  const char* expected;  // without the line end
};

// GoogleTest finds this through argument-dependent lookup and uses it to describe a case; without
// it, the struct would be printed as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* out) {
  *out << '"' << c.pattern << "\" at " << c.level;
}

class PatternLayoutCaseTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternLayoutCaseTest, FormatsTheRecord) {
  const PatternCase& c = GetParam();
  BkLoggerImpl logger;
  logger.SetName("socket");
  BkPatternLayout layout;
  layout.SetProperty("format", c.pattern);
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, c.level, c.message, kNineOhFive)),
            std::string(c.expected) + "\n");
}

// A positive width pads on the right and a negative one on the left; text longer than the width is
// never cut, as ERROR with width 2 shows. Commands are uppercase letters: $Q is taken with its
// option and writes nothing, while $s and $1 stay as text. Blanks before an option are skipped,
// but if the braces are empty, unclosed or hold a dollar sign or another brace, they are no option
// and are written out with those blanks. $D uses its option as a date format, so -5 there is
// literal text.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternLayoutCaseTest,
    ::testing::Values(
        PatternCase{"$D{%H:%M:%S} [$L{-5}] $C: $S", 3, "client connect",
                    "09:05:07 [ INFO] socket: client connect"},
        PatternCase{"[$L{-5}]", 0, "", "[  ALL]"}, PatternCase{"[$L{-5}]", 4, "", "[ WARN]"},
        PatternCase{"[$L{-5}]", 6, "", "[FATAL]"}, PatternCase{"[$L{-5}]", 7, "", "[  OFF]"},
        PatternCase{"$D", 3, "m", ""}, PatternCase{"$D{}", 3, "m", "{}"},
        PatternCase{"$D{-5}", 3, "m", "-5"},
        PatternCase{"$D{%Y-%m-%d %H:%M:%S}", 3, "m", "2012-03-07 09:05:07"},
        PatternCase{"a$Q{abc}b", 3, "m", "ab"}, PatternCase{"$s $1 $", 3, "m", "$s $1 $"},
        PatternCase{"$S  {10}|", 3, "hi", "hi        |"}, PatternCase{"$L{5}|", 3, "m", "INFO |"},
        PatternCase{"$L{5}|", 5, "m", "ERROR|"}, PatternCase{"$L{-7}|", 3, "m", "   INFO|"},
        PatternCase{"$L{2}|", 5, "m", "ERROR|"},
        PatternCase{"$L{-5} $C{10}|", 3, "m", " INFO socket    |"},
        PatternCase{"$C{-10}|$S{4}|$S|", 3, "m", "    socket|m   |m|"},
        PatternCase{"$S{12abc}|", 3, "hi", "hi          |"}, PatternCase{"$S{%H}|", 3, "hi", "hi|"},
        PatternCase{"$S{a$b}", 3, "hi", "hi{a$b}"}, PatternCase{"$S {x", 3, "hi", "hi {x"},
        PatternCase{"$S{{5}}", 3, "hi", "hi{{5}}"}, PatternCase{"$$S", 3, "hi", "$hi"},
        PatternCase{"no commands", 3, "m", "no commands"}));

TEST(PatternLayoutTest, ANewLayoutUsesTheDefaultPatternAndTheLogExtension) {
  BkLoggerImpl root;
  BkPatternLayout layout;
  EXPECT_EQ(layout.GetProperty("format"), BK_DEFAULT_LOG_PATTERN);
  EXPECT_EQ(layout.GetProperty("ext"), ".log");
  // The logger's name is empty, so nothing stands between the blank and the colon.
  EXPECT_EQ(FormatWith(layout, MakeRecord(&root, 3, "up", kNineOhFive)), "09:05:07 [ INFO] : up\n");
}

TEST(PatternLayoutTest, AnEmptyFormatCompilesTheDefaultPatternButStaysEmpty) {
  BkLoggerImpl logger;
  logger.SetName("socket");
  BkPatternLayout layout;
  layout.SetProperty("format", "$S");
  layout.SetProperty("format", "");
  // The property keeps what the caller set, while the compiled pattern becomes the default and
  // replaces the earlier $S.
  EXPECT_EQ(layout.GetProperty("format"), "");
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 4, "late", kNineOhFive)),
            "09:05:07 [ WARN] socket: late\n");
}

TEST(PatternLayoutTest, OtherPropertiesAreOnlyStored) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  layout.SetProperty("format", "<$S>");
  layout.SetProperty("ext", ".txt");
  layout.SetProperty("other", "$L");
  EXPECT_EQ(layout.GetProperty("ext"), ".txt");
  EXPECT_EQ(layout.GetProperty("absent"), "");
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 3, "m", kNineOhFive)), "<m>\n");
}

TEST(PatternLayoutTest, SetPropertiesSetsEveryPair) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  layout.SetProperties({{"ext", ".out"}, {"format", "$L"}});
  EXPECT_EQ(layout.GetProperty("ext"), ".out");
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 5, "m", kNineOhFive)), "ERROR\n");
}

TEST(PatternLayoutTest, TheThreadCommandWritesTheFormattingThreadsId) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  layout.SetProperty("format", "$T{abc}|$T{-8}");
  const std::string id = std::to_string(gettid());
  // The option abc gives width 0, so the first id is bare, and -8 pads the second on the left. The
  // subtraction needs an id of at most eight digits, which Linux thread ids keep to.
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 3, "m", kNineOhFive)),
            id + "|" + std::string(8 - id.size(), ' ') + id + "\n");
}

TEST(PatternLayoutTest, ADateLongerThanItsBufferWritesNothing) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  // The date text would come to 130 characters, which the converter's buffer cannot hold; it is
  // dropped whole, not cut short.
  layout.SetProperty("format", "[$D{" + std::string(130, 'x') + "}]");
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 3, "m", kNineOhFive)), "[]\n");
}

TEST(PatternLayoutTest, EachRecordGetsItsOwnTime) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  layout.SetProperty("format", "$D{%d %H:%M:%S}");
  // Stepping back a second, then moving to the same time of day on the next day, exposes a layout
  // that reuses date text from a different time.
  const int64_t times[] = {kNineOhFive, kNineOhFive + 1, kNineOhFive, kNineOhFive + 86400};
  const char* expected[] = {"07 09:05:07\n", "07 09:05:08\n", "07 09:05:07\n", "08 09:05:07\n"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 3, "m", times[i])), expected[i]) << i;
  }
}

TEST(PatternLayoutTest, TheCaptionWritesItsText) {
  BkLoggerImpl logger;
  const BkLogRecord record = MakeRecord(&logger, 3, "m", kNineOhFive);
  std::stringstream out;
  BkCaptionPatternConverter("title").Convert(&out, record);
  BkCaptionPatternConverter("").Convert(&out, record);
  EXPECT_EQ(out.str(), "title");
}

// Makes the width that the base class parsed readable; the inherited constructors take the option
// text.
class WidthProbe : public BkPatternConverter {
public:
  using BkPatternConverter::BkPatternConverter;
  int Width() const { return m_width; }
};

TEST(PatternConverterTest, TheWidthIsTheNumberAtTheStartOfTheOption) {
  const int most = BkPatternConverter::kMaxWidth;
  // Leading blanks are skipped, and parsing stops at the first character that is not part of the
  // number; no number gives 0. Past the bound the value is clamped and keeps its sign, even when
  // the text does not fit an int. The case -2147483648 matters because negating it overflows a
  // 32-bit int.
  const std::pair<const char*, int> cases[] = {{"", 0},
                                               {"-5", -5},
                                               {"10", 10},
                                               {"12abc", 12},
                                               {"%H:%M", 0},
                                               {"  7", 7},
                                               {"abc", 0},
                                               {"4096", most},
                                               {"-4096", -most},
                                               {"4097", most},
                                               {"2147483647", most},
                                               {"-200000000", -most},
                                               {"-2147483648", -most},
                                               {"99999999999", most},
                                               {"-99999999999", -most}};
  for (const auto& c : cases) EXPECT_EQ(WidthProbe(c.first).Width(), c.second) << c.first;
}

TEST(PatternLayoutTest, AHugeWidthIsCutToTheBound) {
  BkLoggerImpl logger;
  BkPatternLayout layout;
  layout.SetProperty("format", "$S{2147483647}|$L{-200000000}|");
  const int most = BkPatternConverter::kMaxWidth;
  // The text counts towards the width: m takes one character and INFO four, leaving most - 1
  // blanks after the first and most - 4 before the second.
  EXPECT_EQ(FormatWith(layout, MakeRecord(&logger, 3, "m", kNineOhFive)),
            "m" + std::string(most - 1, ' ') + "|" + std::string(most - 4, ' ') + "INFO|\n");
}

TEST(PatternScannerTest, FindsCommandsWithTheirPositionsAndOptions) {
  struct Case {
    const char* pattern;
    std::size_t from;
    bool found;
    std::size_t start, end;
    char letter;
    bool hasOption;
    const char* option;
  };
  // start is the index of the dollar sign, and end is one past the last character taken: in the
  // second case the command begins at 2 and, with blanks and option, ends at 10. When the braces
  // are no option, end stays just after the letter, so they remain plain text. Searching from 2 in
  // the fifth case finds nothing, as b is lowercase.
  const Case cases[] = {
      {"$D{%H:%M:%S} [", 0, true, 0, 12, 'D', true, "%H:%M:%S"},
      {"x $L  {-5}y", 0, true, 2, 10, 'L', true, "-5"},
      {"$D{}", 0, true, 0, 2, 'D', false, ""},
      {"$S{a$b}", 0, true, 0, 2, 'S', false, ""},
      {"$S{a$b}", 2, false, 0, 0, 0, false, ""},
      {"$s $1 $", 0, false, 0, 0, 0, false, ""},
      {"$A$B", 2, true, 2, 4, 'B', false, ""},
  };
  for (const Case& c : cases) {
    BkPatternCommand command;
    ASSERT_EQ(BkFindPatternCommand(c.pattern, c.from, &command), c.found) << c.pattern;
    if (!c.found) continue;
    EXPECT_EQ(command.start, c.start) << c.pattern;
    EXPECT_EQ(command.end, c.end) << c.pattern;
    EXPECT_EQ(command.letter, c.letter) << c.pattern;
    EXPECT_EQ(command.hasOption, c.hasOption) << c.pattern;
    EXPECT_EQ(command.option, c.option) << c.pattern;
  }
}

}  // namespace
