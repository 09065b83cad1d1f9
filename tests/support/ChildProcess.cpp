/*
 * Starts a program with posix_spawnp and follows it to its end through waitpid. The constructor
 * builds the argument and environment arrays, queues the redirections and the change of directory
 * for the child, and records the pid when the spawn succeeds. Running and Kill then share
 * m_running and m_status: whichever collects the ended child clears the flag and leaves the status
 * for Exited, ExitStatus and TermSignal.
 */
#include "ChildProcess.h"

#include "Deadline.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

const int kCreate = O_WRONLY | O_CREAT | O_TRUNC;

std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// Ours, with each setting in place of a variable of its name.
std::vector<std::string> Environment(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string name = NameOf(*variable);
    // Whole names are compared, so a setting PATH=x replaces PATH but leaves a variable such as
    // PATHEXT alone.
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const std::string& setting) { return NameOf(setting) == name; })) {
      environment.push_back(*variable);
    }
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// The null-terminated array that exec takes, pointing into `texts`.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const ChildLaunch& launch) {
  std::vector<std::string> arguments{launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<std::string> environment = Environment(launch.settings);
  // Both arrays point into the strings above, so those vectors must not change until the spawn has
  // returned.
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!launch.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.output.c_str(), kCreate, 0644);
  }
  // Opening the same file twice would give each stream its own offset, and they would overwrite
  // each other; the duplicate shares one.
  if (launch.errors == launch.output && !launch.errors.empty()) {
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else if (!launch.errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, launch.errors.c_str(), kCreate, 0644);
  }
  // Last, so that the files are where the test means them.
  if (!launch.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), envp.data()) ==
      0) {
    m_pid = pid;
    m_running = true;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Running() {
  // waitpid gives 0 while the child runs. Once it is collected, m_running keeps this from waiting
  // again for an id that the system may reuse.
  if (m_running && waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_running = false;
  return m_running;
}

bool ChildProcess::WaitForEnd(double seconds) {
  const Deadline deadline(seconds);
  while (Running()) {
    // Checked after Running, so even a wait of 0 seconds looks once.
    if (deadline.Passed()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void ChildProcess::Signal(int signal) {
  // Until it is waited for, the id stays its own, ended or not.
  if (m_running) kill(m_pid, signal);
}

void ChildProcess::Kill() {
  if (!m_running) return;
  kill(m_pid, SIGKILL);
  while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
  }
  m_running = false;
}

bool ChildProcess::Exited() const { return Ended() && WIFEXITED(m_status); }

int ChildProcess::ExitStatus() const { return Exited() ? WEXITSTATUS(m_status) : -1; }

int ChildProcess::TermSignal() const {
  return Ended() && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}
