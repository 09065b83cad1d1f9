// The program itself, started as a person would, against a stand-in region server.
#include "FakeRegionServer.h"
#include "GpuTestSupport.h"
#include "ProgramTestSupport.h"
#include "ReservedPort.h"
#include "SessionTestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::vector<BkPacket> PlayerAndTwoOthers() {
  return {Report(Brask::MSG_PLAYER_CREATED, 21, BkVector3(0, 0, 0), BkVector3()),
          Report(Brask::MSG_ENTER_VIEW, 3, BkVector3(-30, 10, 40), BkVector3(0, 1, 0)),
          Report(Brask::MSG_ENTER_VIEW, 5, BkVector3(40, 30, 80), BkVector3(0, -1, 0))};
}

// Skips every test here, the window run included, when no EGL context can be had, and gives the
// reason.
class LookoutProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string why = EglUnavailableReason();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  const std::string m_program = LOOKOUT_PROGRAM;
};

// Follows one run from both ends: what the program sent to the server, and the picture it left
// behind.
TEST_F(LookoutProgramTest, OffScreenRunRequestsAPlayerAndDrawsTheScene) {
  FakeRegionServer server(PlayerAndTwoOthers());
  const std::string png = TempPath("offscreen.png");
  // Removes the picture of an earlier run, so that one cannot be loaded in place of a file this
  // run failed to write.
  std::remove(png.c_str());
  const ProgramRun run =
      StartProgram(m_program, {Setting("LOOKOUT_OFFSCREEN", "1"), Setting("LOOKOUT_FRAMES", "30"),
                               Setting("LOOKOUT_PNG", png),
                               Setting("LOOKOUT_PORT", std::to_string(server.Port()))});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<BkPacket> received = server.Received();
  // The size is asserted before the first packet is read, as indexing an empty vector is
  // undefined. The player request has to be the first packet sent and to carry exactly one byte,
  // the value 1.
  ASSERT_GE(received.size(), 1u);
  EXPECT_EQ(received[0].Opcode(), Brask::MSG_PLAYER_REQUEST);
  ASSERT_EQ(received[0].Size(), 1u);
  EXPECT_EQ(received[0].Content()[0], 1);
  Picture picture;
  ASSERT_TRUE(picture.Load(png));
  ExpectClientScene(picture);
}

TEST_F(LookoutProgramTest, RealWindowUnderXvfbRendersAndQuitsOnEscape) {
  // The shell's command lookup returns 0 only if xvfb-run is found.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  FakeRegionServer server(PlayerAndTwoOthers());
  const std::string png = TempPath("window.png");
  std::remove(png.c_str());
  // Under the leak checker the X11 and GLX libraries report what they keep after SDL unloads
  // them; the off-screen run above checks the program's own memory.
  const ProgramRun run = StartProgram("xvfb-run",
                                      {Setting("LOOKOUT_FRAMES", "30"), Setting("LOOKOUT_PNG", png),
                                       Setting("LOOKOUT_PORT", std::to_string(server.Port())),
                                       Setting("ASAN_OPTIONS", "detect_leaks=0")},
                                      {"-a", "-s", "-screen 0 1024x768x24", m_program});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(server.Received().empty());
  Picture picture;
  ASSERT_TRUE(picture.Load(png));
  // The division comes first and drops the remainder: 1024 / 10 * 7 = 102 * 7 = 714, where an
  // exact seven tenths would be nearly 717. The height is 76 * 8 = 608. Both follow from the
  // screen size passed to xvfb-run above and must change with it.
  EXPECT_EQ(picture.width, 1024u / 10 * 7);
  EXPECT_EQ(picture.height, 768u / 10 * 8);
  ExpectClientScene(picture);
}

TEST_F(LookoutProgramTest, StartUpFailuresSayWhyAndExitWithOne) {
  // A program folder of its own whose resource files the cases break.
  // Unique, so test runs side by side on one machine never share it.
  std::string pattern = testing::TempDir() + "lookout_broken_XXXXXX";
  // mkdtemp replaces the six X characters inside the string, so the folder's path may only be
  // built from it after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern + "/";
  const std::string res = std::string(LOOKOUT_RES_DIR);
  // Clears the new folder and sets it up again with a res/ subfolder and a copy of the program.
  // The copy is started below as "Lookout", so the program's file must carry that name.
  ASSERT_EQ(
      std::system(
          ("rm -rf " + dir + " && mkdir -p " + dir + "res && cp " + m_program + " " + dir).c_str()),
      0);
  // One way to break the resources and the message it must cause. The message is searched for
  // within the error output, so the cases with damaged contents can stop after the file name and
  // leave the detail open.
  struct Case {
    const char* name;
    const char* prepare;  // shell command run in the copy's res/ folder
    const char* message;
  };
  const Case cases[] = {
      {"missing mesh", "rm -f plane.x",
       "Can't load the entity mesh: res/plane.x: No such file or directory"},
      {"broken mesh", "echo 'not a mesh' > plane.x", "Can't load the entity mesh: res/plane.x: "},
      {"missing shader", "rm -f MeshObject.vs",
       "Can't assemble the entity shader: res/MeshObject.vs: No such file or directory"},
      {"shader with an unknown instruction",
       "printf 'vs_1_1\\ndcl_position v0\\nexp oPos, v0\\n' > MeshObject.vs",
       "Can't assemble the entity shader: res/MeshObject.vs: line 3: unsupported instruction "
       "'exp'"},
      {"missing ground", "rm -f bk.bmp",
       "Can't load the ground texture: res/bk.bmp: No such file or directory"},
      {"ground that is a folder", "rm -f bk.bmp && mkdir bk.bmp",
       "Can't load the ground texture: res/bk.bmp: Is a directory"},
      {"broken ground", "echo 'not a bitmap' > bk.bmp",
       "Can't load the ground texture: res/bk.bmp: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores all resource files before breaking one, so no case inherits the damage of the last.
    // Emptying res/ first is needed: cp cannot overwrite the bk.bmp folder that one case leaves
    // with the plain file. The steps are joined with &&, so a failure in any of them ends the test
    // here.
    ASSERT_EQ(std::system(("rm -rf " + dir + "res/* && cp " + res + "/* " + dir + "res/ && cd " +
                           dir + "res && " + c.prepare)
                              .c_str()),
              0);
    // A server that accepts connections but has nothing to send, so a refused connection cannot be
    // the cause of the exit.
    FakeRegionServer server({});
    const ProgramRun run =
        StartProgram(dir + "Lookout", {Setting("LOOKOUT_OFFSCREEN", "1"),
                                       Setting("LOOKOUT_PORT", std::to_string(server.Port()))});
    // Expectations rather than assertions, so one wrong case does not hide the results of the
    // others.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // Nobody listening, and being held, the port is taken by nothing else meanwhile.
  const ReservedPort closed;
  // Runs the original program with its resources intact, which leaves the closed port as the thing
  // under test.
  const ProgramRun run = StartProgram(
      m_program,
      {Setting("LOOKOUT_OFFSCREEN", "1"), Setting("LOOKOUT_PORT", std::to_string(closed.Port()))});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("连接服务器失败！"), std::string::npos) << run.errors;
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
