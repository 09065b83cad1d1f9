#include "BkConsoleLogHandler.h"
#include "BkFileLogHandler.h"
#include "BkLoggerImpl.h"
#include "BkPatternLayout.h"
#include "LogTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

namespace {

// 2012-03-07 is a Wednesday of week 10 (Monday-based).
const int64_t kWednesday = UtcTime(2012, 3, 7, 9, 5, 7);

std::string Pid() { return std::to_string(getpid()); }

BkFileLogHandler* MakeFileHandler(const std::string& dir, int policy, const char* format = "$S") {
  BkPatternLayout* layout = new BkPatternLayout;
  layout->SetProperty("format", format);
  return new BkFileLogHandler(layout, dir, "Zonekeep", policy);
}

struct NameCase {
  int policy;
  std::string expected;
};

TEST(FileLogHandlerTest, NamesTheFileAfterPolicyDateAndProcess) {
  const NameCase cases[] = {
      {LOG_POLICY_DAILY, "Zonekeep_2012-03-07.log"},
      {LOG_POLICY_WEEKLY, "Zonekeep_2012-10.log"},
      {LOG_POLICY_MONTHLY, "Zonekeep_2012-03.log"},
      {LOG_POLICY_SINGLE, "Zonekeep.log"},
      {LOG_POLICY_SINGLE | LOG_POLICY_DAILY, "Zonekeep.log"},
      {LOG_POLICY_DAILY | LOG_POLICY_WEEKLY, "Zonekeep_2012-03-07.log"},
      {LOG_POLICY_DAILY | LOG_POLICY_PROCESS, "Zonekeep_2012-03-07_" + Pid() + ".log"},
      {LOG_POLICY_PROCESS, "Zonekeep_2012-03_" + Pid() + ".log"},
      {0, "Zonekeep_2012-03.log"},
  };
  ScopedLogClock clock(kWednesday);
  for (const NameCase& c : cases) {
    TempDir dir;
    delete MakeFileHandler(dir.Path(), c.policy);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{c.expected}) << c.policy;
  }
}

TEST(FileLogHandlerTest, TheDirectoryGetsOneSlashAndEmptyMeansTheCurrentDirectory) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  std::filesystem::create_directory(dir.Path() + "/logs");
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  delete MakeFileHandler("", LOG_POLICY_SINGLE);
  delete MakeFileHandler("logs", LOG_POLICY_DAILY);
  delete MakeFileHandler("logs/", LOG_POLICY_MONTHLY);
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/Zonekeep.log"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/logs/Zonekeep_2012-03-07.log"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/logs/Zonekeep_2012-03.log"));
}

struct RollCase {
  const char* name;
  int policy;
  int64_t opened;
  std::vector<int64_t> records;  // each record's message is its index
  // every file left behind with its content
  std::vector<std::pair<std::string, std::string>> files;
};

void PrintTo(const RollCase& c, std::ostream* out) { *out << c.name; }

class FileLogRollTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(FileLogRollTest, RollsWhenARecordLeavesTheFilesPeriod) {
  const RollCase& c = GetParam();
  ScopedLogClock clock(c.opened);
  TempDir dir;
  BkLoggerImpl logger;
  BkFileLogHandler* handler = MakeFileHandler(dir.Path(), c.policy);
  for (std::size_t i = 0; i < c.records.size(); ++i) {
    handler->Handle(MakeRecord(&logger, 3, std::to_string(i), c.records[i]));
  }
  delete handler;

  std::vector<std::string> expectedNames;
  for (const auto& file : c.files) {
    expectedNames.push_back(file.first);
    EXPECT_EQ(ReadFile(dir.Path() + "/" + file.first), file.second) << file.first;
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(dir.Files(), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, FileLogRollTest,
    ::testing::Values(
        RollCase{"DailyAtMidnight",
                 LOG_POLICY_DAILY,
                 UtcTime(2012, 3, 7, 23, 59, 59),
                 {UtcTime(2012, 3, 8, 0, 0, 1), UtcTime(2012, 3, 8, 23, 0, 0)},
                 {{"Zonekeep_2012-03-07.log", ""}, {"Zonekeep_2012-03-08.log", "0\n1\n"}}},
        RollCase{"DailyClockSetBack",
                 LOG_POLICY_DAILY,
                 kWednesday,
                 {kWednesday, UtcTime(2012, 3, 6, 12, 0, 0), kWednesday},
                 {{"Zonekeep_2012-03-07.log", "0\n2\n"}, {"Zonekeep_2012-03-06.log", "1\n"}}},
        RollCase{"DailyNewMonthSameDayNumber",
                 LOG_POLICY_DAILY,
                 kWednesday,
                 {UtcTime(2012, 4, 7, 1, 0, 0)},
                 {{"Zonekeep_2012-03-07.log", ""}, {"Zonekeep_2012-04-07.log", "0\n"}}},
        RollCase{"WeeklyWithinAndAcrossAWeek",
                 LOG_POLICY_WEEKLY,
                 kWednesday,
                 {UtcTime(2012, 3, 11, 23, 0, 0), UtcTime(2012, 3, 12, 0, 0, 0)},
                 {{"Zonekeep_2012-10.log", "0\n"}, {"Zonekeep_2012-11.log", "1\n"}}},
        RollCase{"WeeklyNewYear",
                 LOG_POLICY_WEEKLY,
                 UtcTime(2013, 12, 31, 10, 0, 0),
                 {UtcTime(2013, 12, 31, 11, 0, 0), UtcTime(2014, 1, 1, 0, 0, 0)},
                 {{"Zonekeep_2013-52.log", "0\n"}, {"Zonekeep_2014-00.log", "1\n"}}},
        RollCase{"WeeklySameWeekNumberNextYear",
                 LOG_POLICY_WEEKLY,
                 kWednesday,
                 {UtcTime(2013, 3, 13, 0, 0, 0)},
                 {{"Zonekeep_2012-10.log", ""}, {"Zonekeep_2013-10.log", "0\n"}}},
        RollCase{"MonthlyAtTheMonthsEnd",
                 LOG_POLICY_MONTHLY,
                 UtcTime(2012, 3, 1, 0, 0, 0),
                 {UtcTime(2012, 3, 31, 23, 59, 59), UtcTime(2012, 4, 1, 0, 0, 0),
                  UtcTime(2013, 4, 1, 0, 0, 0)},
                 {{"Zonekeep_2012-03.log", "0\n"},
                  {"Zonekeep_2012-04.log", "1\n"},
                  {"Zonekeep_2013-04.log", "2\n"}}},
        RollCase{"SingleNeverRolls",
                 LOG_POLICY_SINGLE | LOG_POLICY_DAILY,
                 kWednesday,
                 {UtcTime(2013, 1, 1, 0, 0, 0), UtcTime(2011, 1, 1, 0, 0, 0)},
                 {{"Zonekeep.log", "0\n1\n"}}}),
    [](const ::testing::TestParamInfo<RollCase>& tested) { return tested.param.name; });

TEST(FileLogHandlerTest, ARestartAppendsToTheExistingFile) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  BkLoggerImpl logger;
  for (const char* message : {"first run", "second run"}) {
    BkFileLogHandler* handler = MakeFileHandler(dir.Path(), LOG_POLICY_DAILY);
    handler->Handle(MakeRecord(&logger, 3, message, kWednesday));
    delete handler;
  }
  EXPECT_EQ(ReadFile(dir.Path() + "/Zonekeep_2012-03-07.log"), "first run\nsecond run\n");
}

TEST(FileLogHandlerTest, EachLineIsOnDiskOnceHandled) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  BkLoggerImpl logger;
  logger.SetName("socket");
  BkFileLogHandler handler(new BkPatternLayout, dir.Path(), "Zonekeep", LOG_POLICY_DAILY);
  handler.Handle(MakeRecord(&logger, 3, "client connect", kWednesday));
  EXPECT_EQ(ReadFile(dir.Path() + "/Zonekeep_2012-03-07.log"),
            "09:05:07 [ INFO] socket: client connect\n");
}

TEST(FileLogHandlerDeathTest, AFileThatCannotBeOpenedEndsTheProcess) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  const std::string missing = dir.Path() + "/missing";
  EXPECT_EXIT(MakeFileHandler(missing, LOG_POLICY_DAILY), ::testing::ExitedWithCode(255),
              "Can't open log file: " + missing + "/Zonekeep_2012-03-07.log\n");
}

// Opening a FIFO for writing would wait for a reader, or write into whatever reads it.
TEST(FileLogHandlerDeathTest, ANameThatIsNoRegularFileEndsTheProcess) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  const std::string path = dir.Path() + "/Zonekeep_2012-03-07.log";
  const std::string fifo = dir.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"fifo without a reader", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"fifo with a reader", [&] { std::filesystem::create_symlink(fifo, path); }},
      {"device", [&] { std::filesystem::create_symlink("/dev/null", path); }},
      {"directory", [&] { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    c.make();
    EXPECT_EXIT(MakeFileHandler(dir.Path(), LOG_POLICY_DAILY), ::testing::ExitedWithCode(255),
                "Can't open log file: " + path + "\n")
        << c.name;
    std::filesystem::remove(path);
  }
  close(reader);
}

TEST(FileLogHandlerDeathTest, ARollToAFileThatCannotBeOpenedEndsTheProcess) {
  ScopedLogClock clock(kWednesday);
  TempDir dir;
  const std::string sub = dir.Path() + "/sub";
  std::filesystem::create_directory(sub);
  BkLoggerImpl logger;
  BkFileLogHandler* handler = MakeFileHandler(sub, LOG_POLICY_DAILY);
  // Tomorrow's name is taken by a directory, so it cannot be opened as a file.
  std::filesystem::create_directory(sub + "/Zonekeep_2012-03-08.log");
  EXPECT_EXIT(handler->Handle(MakeRecord(&logger, 3, "m", UtcTime(2012, 3, 8, 1, 0, 0))),
              ::testing::ExitedWithCode(255),
              "Can't open log file: " + sub + "/Zonekeep_2012-03-08.log\n");
  delete handler;
}

TEST(ConsoleLogHandlerTest, WritesOneLinePerRecordWithoutEscapes) {
  BkLoggerImpl logger;
  logger.SetName("socket");
  CapturedConsole console;
  {
    BkConsoleLogHandler handler;
    handler.Handle(MakeRecord(&logger, 3, "client connect", kWednesday));
    handler.SetFormat("");
    handler.Handle(MakeRecord(&logger, 5, "lost", kWednesday));
    handler.SetFormat("$L $S");
    handler.Handle(MakeRecord(&logger, 4, "late", kWednesday));
  }
  EXPECT_EQ(console.Out(),
            "09:05:07 [ INFO] socket: client connect\n"
            "09:05:07 [ERROR] socket: lost\n"
            "WARN late\n");
  EXPECT_EQ(console.Err(), "");
}

TEST(ConsoleLogHandlerTest, AColouredLineIsWrappedInItsLevelsColourAndAReset) {
  const std::pair<int, const char*> cases[] = {
      {0, "\033[0m"},    {1, "\033[0;36m"}, {2, "\033[1;37m"}, {3, "\033[0;32m"},
      {4, "\033[1;33m"}, {5, "\033[1;35m"}, {6, "\033[1;31m"}, {7, "\033[0m"}};
  BkLoggerImpl logger;
  for (const auto& c : cases) {
    CapturedConsole console;
    {
      BkConsoleLogHandler handler;
      handler.SetFormat("$S");
      handler.SetColored(true);
      handler.Handle(MakeRecord(&logger, c.first, "m", kWednesday));
    }
    EXPECT_EQ(console.Out(), std::string(c.second) + "m\n\033[0m\033[0m") << c.first;
    EXPECT_EQ(console.Err(), "\033[0m\033[0m") << c.first;
  }
}

}  // namespace
