/*
 * Runs a small server program in a folder of its own, with chosen configuration, arguments and
 * signals, and checks its exit status and both output streams. Log lines arrive on standard output
 * and the program's own reports on standard error, so order is checked within each stream, not
 * between them. A "mode=" argument picks what the program does; it returns 0 when Run() succeeds
 * and 1 when it fails.
 */
#include "ProbeFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each of these signals ends a process by default, so status 0 and the "on-exit" report show that
// the shell took it and stopped in order.
TEST(AppShell, StopsCleanlyOnEachConsoleSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
    ProbeFolder probe;
    probe.Write("apptest.xml", kConsoleConfig);
    // A second signal while stopping must be harmless.
    const Outcome o = probe.Run({}, SendSignals({signal, signal}));
    EXPECT_TRUE(o.exited) << "signal " << signal;
    EXPECT_EQ(o.status, 0) << "signal " << signal << "\n" << o.err;
    ExpectInOrder(o.out, {"apptest is starting", "IO Reactor is initialized with epoll",
                          "apptest has stopped"});
    ExpectInOrder(o.err, {"on-init", "loop running", "on-exit"});
  }
}

// The program signals itself inside OnInit(), before any loop runs. The stop must be remembered,
// or the loop would start afterwards and its timers would keep it going.
TEST(AppShell, StopDuringOnInitIsNotLost) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=stopininit"});
  EXPECT_EQ(o.status, 0) << o.err;
  ExpectInOrder(o.out, {"apptest is starting", "apptest has stopped"});
  ExpectInOrder(o.err, {"on-init", "on-exit"});
}

// The second signal comes after Run() has returned but before the application is deleted;
// "survived" is printed only if it does not end the process.
TEST(AppShell, SignalAfterRunDoesNoHarm) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=signalafterrun"}, SendSignals({SIGINT}));
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.status, 0) << o.err;
  ExpectInOrder(o.err, {"on-exit", "survived"});
}

TEST(AppShell, FailingOnInitSkipsTheLoopAndStillCallsOnExit) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=initfail"});
  EXPECT_EQ(o.status, 1);
  ExpectInOrder(o.out,
                {"apptest is starting", "IO Reactor is initialized with ", "apptest has stopped"});
  // The exact match also proves that "loop running" was never reported.
  EXPECT_EQ(o.err, "on-init\non-exit\n");
}

// This mode registers no timers, so the loop has no event to wait for and dispatch fails. OnExit()
// still runs, but the "has stopped" line is not logged.
TEST(AppShell, FailingDispatchIsFatalAndStillCallsOnExit) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=noevents"});
  EXPECT_EQ(o.status, 1);
  ExpectInOrder(o.out, {"apptest is starting", "IO Reactor dispatch error.\n"});
  EXPECT_EQ(o.out.find("has stopped"), std::string::npos);
  EXPECT_EQ(o.err, "on-init\non-exit\n");
}

TEST(AppShell, WarnLevelHidesTheShellsInfoLines) {
  ProbeFolder probe;
  probe.Write("apptest.xml",
              "<config><logger><default level=\"warn\"><console/></default></logger></config>");
  // A failing OnInit() ends the run without a signal; the info lines it would normally log must be
  // missing.
  const Outcome o = probe.Run({"mode=initfail"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "on-init\non-exit\n");
}

TEST(AppShell, ConfigArgumentChoosesTheFile) {
  ProbeFolder probe;
  const std::string absolute = (probe.Dir() / "abs.xml").string();
  // Only one configuration exists in each case, so a logged start shows which file was chosen. The
  // last --config= wins, the name runs from the first "=" to the end, and other spellings leave
  // the default apptest.xml.
  const struct {
    std::vector<std::string> args;
    const char* file;  // the only configuration written
  } cases[] = {
      {{"--config=other.xml"}, "other.xml"},
      {{"--config=" + absolute}, "abs.xml"},
      {{"--config=missing.xml", "--config=other.xml"}, "other.xml"},
      {{"--config", "-config=other.xml", "--Config=other.xml", "plain"}, "apptest.xml"},
      {{"--config=a=b.xml"}, "a=b.xml"},
  };
  for (const auto& c : cases) {
    // The folder is shared by all cases, and a file left from an earlier one could hide a wrong
    // choice.
    for (const char* name : {"apptest.xml", "other.xml", "abs.xml", "a=b.xml"}) {
      fs::remove(probe.Dir() / name);
    }
    probe.Write(c.file, kConsoleConfig);
    std::vector<std::string> args = c.args;
    args.push_back("mode=initfail");
    const Outcome o = probe.Run(args);
    EXPECT_EQ(o.status, 1) << c.file << "\n" << o.err;
    // Status 1 alone would not do, since a configuration that fails to load gives it too.
    ExpectInOrder(o.out, {"apptest is starting"});
  }
}

TEST(AppShell, StartupErrorsGoToStandardErrorWithTheirStatus) {
  // The padding alone is 1,048,576 spaces inside a well-formed comment, so size is the only reason
  // to refuse the file.
  const std::string oversized =
      std::string(kConsoleConfig) + "<!--" + std::string(1 << 20, ' ') + "-->";
  // Messages are compared whole. An empty --config= is an empty file name and not the default, and
  // a file without an element adds no text after the dot. The last two files parse, but have no
  // logger inside a config element.
  const struct {
    const char* config;  // null: none written
    std::vector<std::string> args;
    const char* err;
    int status;
  } cases[] = {
      {nullptr, {}, "load config file error(apptest.xml).Failed to open file\n", 1},
      {kConsoleConfig, {"--config="}, "load config file error().Failed to open file\n", 1},
      {"<!-- no element -->", {}, "load config file error(apptest.xml).\n", 1},
      {oversized.c_str(), {}, "load config file error(apptest.xml).Document too large\n", 1},
      {"<config><acceptor/></config>", {}, "init logger error.\n", 1},
      {"<logger><default/></logger>", {}, "init logger error.\n", 1},
  };
  for (const auto& c : cases) {
    ProbeFolder probe;
    if (c.config) {
      probe.Write("apptest.xml", c.config);
    }
    const Outcome o = probe.Run(c.args);
    EXPECT_EQ(o.status, c.status) << c.err;
    EXPECT_EQ(o.err, c.err);
    // These failures come before the console logger is open, so nothing may reach standard output.
    EXPECT_EQ(o.out, "");
  }
}

TEST(AppShell, BrokenConfigurationReportsTheParserText) {
  ProbeFolder probe;
  probe.Write("apptest.xml", "<config><logger></config>");
  const Outcome o = probe.Run({});
  EXPECT_EQ(o.status, 1);
  const std::string prefix = "load config file error(apptest.xml).";
  ASSERT_EQ(o.err.compare(0, prefix.size(), prefix), 0) << o.err;
  // One character beyond the prefix would be just the newline; more means that the parser's text
  // is there, whatever its wording.
  EXPECT_GT(o.err.size(), prefix.size() + 1);
  EXPECT_EQ(o.err.back(), '\n');
}

TEST(AppShell, ProgramPathTooLongIsAnAppInfoError) {
  fs::path deep = fs::temp_directory_path();
  std::string pattern = (deep / "bkdeepXXXXXX").string();
  // mkdtemp() writes the real name over the X's, so the pattern is the folder's path from here on.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path top = pattern;
  deep = top;
  // Each step adds 41 characters, a separator and 40 letters: a top path of 17 characters reaches
  // 304 after seven steps.
  while (deep.string().size() < 300) {
    deep /= std::string(40, 'd');
  }
  fs::create_directories(deep);
  {
    // The inner block ends the probe's life before the tree that holds its folder is removed.
    ProbeFolder probe(deep);
    probe.Write("apptest.xml", kConsoleConfig);
    const Outcome o = probe.Run({});
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.err, "init appinfo error.\n");
  }
  fs::remove_all(top);
}

}  // namespace
