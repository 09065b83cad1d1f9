/*
 * Feeds command lines to ParseLoadOptions and checks the resulting options, the help flag and the
 * error text. The accepted cases cover the full set, the defaults and the scenario names; the
 * refused ones go through a table, one bad argument at a time.
 */
#include "LoadOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char*> args, LoadOptions* o, bool* help, std::string* error) {
  // Puts a program name in front, as in a real argv. The vector is passed by value, so the
  // caller's list stays as it was.
  args.insert(args.begin(), "zkload");
  return ParseLoadOptions(static_cast<int>(args.size()), args.data(), o, help, error);
}

}  // namespace

TEST(LoadOptionsTest, ReadsEveryOption) {
  LoadOptions o;
  // Starts as true, so the check below shows that the parser clears it when --help is absent. The
  // next test starts from false for the opposite reason.
  bool help = true;
  std::string error;
  ASSERT_TRUE(
      Parse({"--clients=5000", "--ramp=2.5", "--region=500x300", "--measure=20", "--timeout=45",
             "--seed=18446744073709551615", "--port=60000", "--threads=8", "--scenario=flood"},
            &o, &help, &error))
      << error;
  EXPECT_FALSE(help);
  EXPECT_EQ(5000u, o.clients);
  EXPECT_DOUBLE_EQ(2.5, o.rampSeconds);
  EXPECT_FLOAT_EQ(500, o.regionWidth);
  EXPECT_FLOAT_EQ(300, o.regionDepth);
  EXPECT_EQ(20u, o.measureSeconds);
  EXPECT_EQ(45u, o.timeoutSeconds);
  EXPECT_EQ(LoadOptions::FLOOD, o.scenario);
  // This is 2^64 - 1, the largest seed; parsing through a signed integer or a double would not
  // preserve it.
  EXPECT_EQ(18446744073709551615ull, o.seed);
  EXPECT_EQ(60000, o.port);
  EXPECT_EQ(8u, o.threads);
}

TEST(LoadOptionsTest, DefaultsSquareRegionAndHelp) {
  LoadOptions o;
  bool help = false;
  std::string error;
  ASSERT_TRUE(Parse({"--region=700", "--ramp=0", "--help"}, &o, &help, &error));
  EXPECT_TRUE(help);
  // A single number means a square, so 700 sets both width and depth.
  EXPECT_FLOAT_EQ(700, o.regionWidth);
  EXPECT_FLOAT_EQ(700, o.regionDepth);
  EXPECT_DOUBLE_EQ(0, o.rampSeconds);
  // Options that were not given keep their defaults.
  EXPECT_EQ(100u, o.clients);
  EXPECT_EQ(50001, o.port);
  EXPECT_EQ(LoadOptions::WALK, o.scenario);
}

TEST(LoadOptionsTest, NamesEveryScenario) {
  const struct {
    const char* arg;
    LoadOptions::Scenario scenario;
  } cases[] = {{"--scenario=walk", LoadOptions::WALK},
               {"--scenario=crowd", LoadOptions::CROWD},
               {"--scenario=flood", LoadOptions::FLOOD}};
  for (const auto& c : cases) {
    // Fresh options for each case, so a scenario left by the previous one cannot pass for a parsed
    // one. Walk is also the default, so its case mainly shows that the name is accepted.
    LoadOptions o;
    bool help = false;
    std::string error;
    ASSERT_TRUE(Parse({c.arg}, &o, &help, &error)) << c.arg;
    EXPECT_EQ(c.scenario, o.scenario) << c.arg;
  }
}

TEST(LoadOptionsTest, RefusesBadOptions) {
  // Several values sit just past a limit, such as 100001 clients, 65 threads or port 65536. Others
  // have trailing characters, a missing half or the wrong letter case. A nan compares false with
  // any bound, so a plain "less than zero" test would let it through.
  const char* bad[] = {"--clients=0",  "--clients=100001", "--clients=-1",   "--clients=1x",
                       "--threads=0",  "--threads=65",     "--measure=0",    "--port=0",
                       "--port=65536", "--ramp=-1",        "--ramp=nan",     "--ramp=",
                       "--region=0",   "--region=500x",    "--region=x500",  "--region=-5x5",
                       "--region=inf", "--seed=abc",       "--host=1.2.3.4", "--clients",
                       "clients=5",    "--frobnicate=1",   "--timeout=0",    "--duration=30",
                       "--scenario=",  "--scenario=Crowd", "--scenario=run"};
  for (const char* arg : bad) {
    LoadOptions o;
    bool help = false;
    std::string error;
    EXPECT_FALSE(Parse({arg}, &o, &help, &error)) << arg;
    // The message must quote the whole argument, so that the user can tell which one was refused.
    EXPECT_NE(std::string::npos, error.find(arg)) << error;
  }
}
