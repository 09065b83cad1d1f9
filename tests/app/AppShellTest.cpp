#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kConsoleConfig[] =
    "<config><logger><default level=\"info\"><console/></default></logger></config>";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  bool exited = false;
  int status = -1;
  std::string out;
  std::string err;
};

// A copy of the probe program, named apptest, in a folder of its own; it is started from "/" so
// that only its own directory can explain where it finds its configuration.
class ProbeFolder {
public:
  explicit ProbeFolder(const fs::path& under = fs::temp_directory_path()) {
    std::string pattern = (under / "bkappXXXXXX").string();
    m_dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    fs::copy_file(APP_PROBE_PATH, m_dir / "apptest");
  }
  ~ProbeFolder() {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }
  ProbeFolder(const ProbeFolder&) = delete;
  ProbeFolder& operator=(const ProbeFolder&) = delete;

  const fs::path& Dir() const { return m_dir; }
  void Write(const std::string& name, const std::string& text) const { WriteText(m_dir / name, text); }

  // Runs the probe with args; when signals are given, sends them once the loop is running.
  Outcome Run(const std::vector<std::string>& args, const std::vector<int>& signals = {}) const {
    const fs::path out = m_dir / "stdout.txt";
    const fs::path err = m_dir / "stderr.txt";
    const std::string program = (m_dir / "apptest").string();
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir("/") != 0) {
        _exit(127);
      }
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    Outcome outcome;
    if (pid < 0) {
      return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool signalled = signals.empty();
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        ADD_FAILURE() << "the probe did not end";
        break;
      }
      if (!signalled && ReadText(err).find("loop running") != std::string::npos) {
        for (int signal : signals) {
          kill(pid, signal);
        }
        signalled = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outcome.exited = WIFEXITED(raw);
    outcome.status = outcome.exited ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadText(out);
    outcome.err = ReadText(err);
    return outcome;
  }

private:
  fs::path m_dir;
};

// Each text appears in out, in this order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
  std::string::size_type from = 0;
  for (const std::string& text : texts) {
    const std::string::size_type at = out.find(text, from);
    ASSERT_NE(at, std::string::npos) << "'" << text << "' missing or out of order in:\n" << out;
    from = at + text.size();
  }
}

TEST(AppShell, StopsCleanlyOnEachConsoleSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
    ProbeFolder probe;
    probe.Write("apptest.xml", kConsoleConfig);
    // A second signal while stopping must be harmless.
    const Outcome o = probe.Run({}, {signal, signal});
    EXPECT_TRUE(o.exited) << "signal " << signal;
    EXPECT_EQ(o.status, 0) << "signal " << signal << "\n" << o.err;
    ExpectInOrder(o.out, {"apptest is starting", "IO Reactor is initialized with epoll",
                          "apptest has stopped"});
    ExpectInOrder(o.err, {"on-init", "loop running", "on-exit"});
  }
}

TEST(AppShell, StopDuringOnInitIsNotLost) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=stopininit"});
  EXPECT_EQ(o.status, 0) << o.err;
  ExpectInOrder(o.out, {"apptest is starting", "apptest has stopped"});
  ExpectInOrder(o.err, {"on-init", "on-exit"});
}

TEST(AppShell, SignalAfterRunDoesNoHarm) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=signalafterrun"}, {SIGINT});
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.status, 0) << o.err;
  ExpectInOrder(o.err, {"on-exit", "survived"});
}

TEST(AppShell, FailingOnInitSkipsTheLoopAndStillCallsOnExit) {
  ProbeFolder probe;
  probe.Write("apptest.xml", kConsoleConfig);
  const Outcome o = probe.Run({"mode=initfail"});
  EXPECT_EQ(o.status, 1);
  ExpectInOrder(o.out, {"apptest is starting", "IO Reactor is initialized with ",
                        "apptest has stopped"});
  EXPECT_EQ(o.err, "on-init\non-exit\n");
}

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
  const Outcome o = probe.Run({"mode=initfail"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "on-init\non-exit\n");
}

TEST(AppShell, ConfigArgumentChoosesTheFile) {
  ProbeFolder probe;
  const std::string absolute = (probe.Dir() / "abs.xml").string();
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
    for (const char* name : {"apptest.xml", "other.xml", "abs.xml", "a=b.xml"}) {
      fs::remove(probe.Dir() / name);
    }
    probe.Write(c.file, kConsoleConfig);
    std::vector<std::string> args = c.args;
    args.push_back("mode=initfail");
    const Outcome o = probe.Run(args);
    EXPECT_EQ(o.status, 1) << c.file << "\n" << o.err;
    ExpectInOrder(o.out, {"apptest is starting"});
  }
}

TEST(AppShell, StartupErrorsGoToStandardErrorWithTheirStatus) {
  const struct {
    const char* config;  // null: none written
    std::vector<std::string> args;
    const char* err;
    int status;
  } cases[] = {
      {nullptr, {}, "load config file error(apptest.xml).Failed to open file\n", 1},
      {kConsoleConfig, {"--config="}, "load config file error().Failed to open file\n", 1},
      {"<!-- no element -->", {}, "load config file error(apptest.xml).\n", 1},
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
  EXPECT_GT(o.err.size(), prefix.size() + 1);
  EXPECT_EQ(o.err.back(), '\n');
}

TEST(AppShell, ProgramPathTooLongIsAnAppInfoError) {
  fs::path deep = fs::temp_directory_path();
  std::string pattern = (deep / "bkdeepXXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path top = pattern;
  deep = top;
  while (deep.string().size() < 300) {
    deep /= std::string(40, 'd');
  }
  fs::create_directories(deep);
  {
    ProbeFolder probe(deep);
    probe.Write("apptest.xml", kConsoleConfig);
    const Outcome o = probe.Run({});
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.err, "init appinfo error.\n");
  }
  fs::remove_all(top);
}

}  // namespace
