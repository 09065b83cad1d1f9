#pragma once

#include "TempDir.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs copies of the probe program (a server on BkApplication) as child processes.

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
  explicit ProbeFolder(const std::filesystem::path& under = std::filesystem::temp_directory_path());
  ProbeFolder(const ProbeFolder&) = delete;
  ProbeFolder& operator=(const ProbeFolder&) = delete;

  std::filesystem::path Dir() const { return m_dir.Path(); }
  void Write(const std::string& name, const std::string& text) const;

  // Runs the probe with args and the NAME=value settings in its environment until it ends
  // (killed after 30 s); whenRunning, if given, is called with the probe's pid once its loop runs.
  Outcome Run(const std::vector<std::string>& args,
              const std::function<void(pid_t)>& whenRunning = nullptr,
              const std::vector<std::string>& settings = {}) const;

private:
  TempDir m_dir;
};

// Each text appears in out, in this order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts);

// For Run: sends each signal, in order, to the running probe.
std::function<void(pid_t)> SendSignals(const std::vector<int>& signals);

extern const char kConsoleConfig[];
