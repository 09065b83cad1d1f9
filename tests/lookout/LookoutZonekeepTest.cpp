// The client against the real region server.
#include "Application.h"
#include "ProgramTestSupport.h"
#include "ServerProcess.h"
#include "TextFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(LookoutZonekeepTest, PlayerArrivesAndTheFrameShowsTheScene) {
  const std::string why = EglUnavailableReason();
  if (!why.empty()) GTEST_SKIP() << why;
  ServerProcess server;
  ASSERT_TRUE(server.StartListening()) << server.Output();
  const std::string png = TempPath("zonekeep.png");
  std::remove(png.c_str());
  const ProgramRun run =
      StartProgram(LOOKOUT_PROGRAM, {Setting("LOOKOUT_OFFSCREEN", "1"),
                                     Setting("LOOKOUT_FRAMES", "60"), Setting("LOOKOUT_PNG", png),
                                     Setting("LOOKOUT_PORT", std::to_string(server.Port()))});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Output();
  Picture picture;
  ASSERT_TRUE(picture.Load(png));
  ExpectClientScene(picture);
  // The own player stands in the middle of the picture, below the point the camera looks at.
  EXPECT_GT(picture.Count(0.4, 0.5, 0.6, 0.75, 0xFFD38227, 2), 50);
}

// Without LOOKOUT_PORT the client connects where the shipped server listens.
TEST(LookoutZonekeepTest, TheClientsPortIsTheOneInTheShippedConfiguration) {
  unsetenv("LOOKOUT_PORT");
  const unsigned short port = TestSettings::FromEnvironment().port;
  EXPECT_EQ(port, 50001);
  const std::string shipped = ReadFile(ZONEKEEP_PROGRAM_DIR "/Zonekeep.xml");
  EXPECT_NE(shipped.find("<port>" + std::to_string(port) + "</port>"), std::string::npos)
      << shipped;
}

}  // namespace
