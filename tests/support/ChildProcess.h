#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How a child process is started.
struct ChildLaunch {
  std::string program;                 // a path, or a name looked up on PATH
  std::vector<std::string> arguments;  // those after the program's own name
  std::vector<std::string> settings;   // NAME=value, each in place of ours of that name
  std::string directory;               // where it starts; empty for our current directory
  std::string output;                  // the file its standard output goes to; empty for ours
  std::string errors;  // the same for its standard error; naming output's file shares that file
};

// A program running as a child of the test process, started by the constructor. One that still
// runs when the object goes is killed; every child is waited for.
class ChildProcess {
public:
  explicit ChildProcess(const ChildLaunch& launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when it could not be started; it has ended then, neither exited nor signalled.
  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Looks without waiting.
  bool Running();
  // Waits for the end; false when it still runs after `seconds`.
  bool WaitForEnd(double seconds);
  // Sends `signal` unless it has been seen to end.
  void Signal(int signal);
  // Kills it and waits for the end.
  void Kill();

  // Once it has ended: by exit, with ExitStatus(), or by the signal TermSignal().
  bool Exited() const;
  int ExitStatus() const;  // -1 unless it exited
  int TermSignal() const;  // 0 unless a signal ended it

private:
  bool Ended() const { return Started() && !m_running; }

  pid_t m_pid = -1;
  bool m_running = false;
  int m_status = 0;  // as waitpid reports it
};
