/*
 * Copies the probe executable into a temporary folder, starts it there as a child process and
 * hands back its exit state and both output streams as an Outcome. Run sends the child's streams
 * into files in the same folder and polls the error file, which is how it learns that the loop is
 * up and the callback may fire. A probe that does not start, or does not end in time, is reported
 * through gtest and an Outcome is still returned.
 */
#include "ProbeFolder.h"

#include "ChildProcess.h"
#include "Deadline.h"
#include "TextFile.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

const char kConsoleConfig[] =
    "<config><logger><default level=\"info\"><console/></default></logger></config>";

ProbeFolder::ProbeFolder(const fs::path& under) : m_dir("bkapp", under.string()) {
  fs::copy_file(APP_PROBE_PATH, Dir() / "apptest");
}

void ProbeFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(Dir() / name, std::ios::binary) << text;
}

Outcome ProbeFolder::Run(const std::vector<std::string>& args,
                         const std::function<void(pid_t)>& whenRunning,
                         const std::vector<std::string>& settings) const {
  ChildLaunch launch;
  launch.program = (Dir() / "apptest").string();
  launch.arguments = args;
  launch.settings = settings;
  launch.directory = "/";
  launch.output = (Dir() / "stdout.txt").string();
  launch.errors = (Dir() / "stderr.txt").string();
  ChildProcess probe(launch);
  Outcome outcome;
  if (!probe.Started()) {
    ADD_FAILURE() << "the probe could not be started";
    return outcome;
  }
  const Deadline deadline(30);
  // Without a callback this starts as true, so the error file is not read on each pass.
  bool told = !whenRunning;
  while (probe.Running()) {
    if (deadline.Passed()) {
      probe.Kill();
      ADD_FAILURE() << "the probe did not end";
      break;
    }
    // The text stays in the file once written, so told keeps the callback to a single call.
    if (!told && ReadFile(launch.errors).find("loop running") != std::string::npos) {
      whenRunning(probe.Pid());
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  outcome.exited = probe.Exited();
  outcome.status = probe.ExitStatus();
  outcome.out = ReadFile(launch.output);
  outcome.err = ReadFile(launch.errors);
  return outcome;
}

std::function<void(pid_t)> SendSignals(const std::vector<int>& signals) {
  return [signals](pid_t pid) {
    for (int signal : signals) {
      kill(pid, signal);
    }
  };
}

// Each search starts at the end of the match before it, so a text listed twice needs two
// occurrences: {"a", "a"} fails on "a".
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
  std::string::size_type from = 0;
  for (const std::string& text : texts) {
    const std::string::size_type at = out.find(text, from);
    ASSERT_NE(at, std::string::npos) << "'" << text << "' missing or out of order in:\n" << out;
    from = at + text.size();
  }
}
