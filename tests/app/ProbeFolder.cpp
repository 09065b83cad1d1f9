#include "ProbeFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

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

ProbeFolder::ProbeFolder(const fs::path& under) {
  std::string pattern = (under / "bkappXXXXXX").string();
  if (mkdtemp(pattern.data())) {
    m_dir = pattern;
    fs::copy_file(APP_PROBE_PATH, m_dir / "apptest");
  }
}

ProbeFolder::~ProbeFolder() {
  std::error_code ignored;
  fs::remove_all(m_dir, ignored);
}

void ProbeFolder::Write(const std::string& name, const std::string& text) const {
  WriteText(m_dir / name, text);
}

Outcome ProbeFolder::Run(const std::vector<std::string>& args,
                         const std::function<void(pid_t)>& whenRunning) const {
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

  Outcome outcome;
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
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool told = !whenRunning;
  int raw = 0;
  while (waitpid(pid, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &raw, 0);
      ADD_FAILURE() << "the probe did not end";
      break;
    }
    if (!told && ReadText(err).find("loop running") != std::string::npos) {
      whenRunning(pid);
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  outcome.exited = WIFEXITED(raw);
  outcome.status = outcome.exited ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadText(out);
  outcome.err = ReadText(err);
  return outcome;
}

std::function<void(pid_t)> SendSignals(const std::vector<int>& signals) {
  return [signals](pid_t pid) {
    for (int signal : signals) {
      kill(pid, signal);
    }
  };
}

void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
  std::string::size_type from = 0;
  for (const std::string& text : texts) {
    const std::string::size_type at = out.find(text, from);
    ASSERT_NE(at, std::string::npos) << "'" << text << "' missing or out of order in:\n" << out;
    from = at + text.size();
  }
}
