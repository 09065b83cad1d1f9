/*
 * Runs real programs through ChildProcess and checks what a caller can see of them: their output
 * files, exit status and ending signal. The children are mostly short shell scripts, and their
 * output goes to scratch files named after this process's id, so that test processes running side
 * by side do not collide.
 */
#include "ChildProcess.h"
#include "TextFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A file of this test process's own in the temporary folder, removed at the end.
struct ScratchFile {
  explicit ScratchFile(const std::string& name)
      : path(testing::TempDir() + "child." + std::to_string(getpid()) + "." + name) {}
  ~ScratchFile() { std::remove(path.c_str()); }
  const std::string path;
};

ChildLaunch Shell(const std::string& script) {
  ChildLaunch launch;
  launch.program = "sh";
  launch.arguments = {"-c", script};
  return launch;
}

TEST(ChildProcess, RunsInItsDirectoryWithItsSettingsAndWritesWhereItIsTold) {
  // Set here as well, so that the child's count of 1 shows that its setting replaced ours instead
  // of joining it.
  setenv("BK_CHILD_SETTING", "ours", 1);
  const ScratchFile out("out"), err("err"), both("both");
  const std::string script =
      "env | grep -c '^BK_CHILD_SETTING='; echo \"$BK_CHILD_SETTING\"; pwd; echo oops >&2; exit 3";
  ChildLaunch launch = Shell(script);
  launch.settings = {"BK_CHILD_SETTING=its own"};
  launch.directory = "/";
  launch.output = out.path;
  launch.errors = err.path;
  ChildProcess separate(launch);
  launch.output = launch.errors = both.path;
  ChildProcess shared(launch);
  // Both children got their environment when they were constructed, so this no longer affects
  // them.
  unsetenv("BK_CHILD_SETTING");
  for (ChildProcess* child : {&separate, &shared}) {
    ASSERT_TRUE(child->Started());
    ASSERT_TRUE(child->WaitForEnd(20));
    EXPECT_TRUE(child->Exited());
    EXPECT_EQ(child->ExitStatus(), 3);
    EXPECT_EQ(child->TermSignal(), 0);
  }
  EXPECT_EQ(ReadFile(out.path), "1\nits own\n/\n");
  EXPECT_EQ(ReadFile(err.path), "oops\n");
  EXPECT_EQ(ReadFile(both.path), "1\nits own\n/\noops\n");
}

TEST(ChildProcess, ASignalOrAKillEndsIt) {
  // With exec, sleep takes over the shell's process, so the signal hits sleep itself and no
  // grandchild is left running.
  ChildProcess signalled(Shell("exec sleep 60"));
  ChildProcess killed(Shell("exec sleep 60"));
  ASSERT_TRUE(signalled.Started() && killed.Started());
  signalled.Signal(SIGTERM);
  // Still running after 0.1 s: the SIGTERM went to the other child alone.
  EXPECT_FALSE(killed.WaitForEnd(0.1));
  EXPECT_TRUE(killed.Running());
  killed.Kill();
  EXPECT_FALSE(killed.Running());
  EXPECT_EQ(killed.TermSignal(), SIGKILL);
  ASSERT_TRUE(signalled.WaitForEnd(20));
  EXPECT_FALSE(signalled.Exited());
  EXPECT_EQ(signalled.ExitStatus(), -1);
  EXPECT_EQ(signalled.TermSignal(), SIGTERM);
}

TEST(ChildProcess, AProgramThatIsNotThereIsNeverStarted) {
  ChildLaunch launch;
  launch.program = "/nonexistent/program";
  ChildProcess child(launch);
  EXPECT_FALSE(child.Started());
  EXPECT_FALSE(child.Running());
  EXPECT_FALSE(child.Exited());
  EXPECT_EQ(child.TermSignal(), 0);
}

}  // namespace
