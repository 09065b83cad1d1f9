#pragma once

#include "ChildProcess.h"
#include "ReservedPort.h"
#include "TempDir.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// Runs the real Zonekeep program with a configuration of the test's own, its console output
// captured in a file.
class ServerProcess {
public:
  ServerProcess();
  ~ServerProcess();  // kills a program that is still running
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts Zonekeep with a console-logging configuration whose acceptor section is `acceptor`
  // (XML elements, may be empty) and returns at once.
  void Start(const std::string& acceptor);
  // Starts it without arguments, so it reads the Zonekeep.xml beside itself.
  void StartShipped();
  // Starts it listening on 127.0.0.1 at Port() and waits until it listens. False when it never
  // did.
  bool StartListening();

  // Waits until the output holds `text`; false after `seconds`.
  bool WaitForOutput(const std::string& text, double seconds = 10.0);
  std::string Output() const;
  // Sends `signal` and waits for the end; the exit status, or -1 for a kill by a signal or a
  // time-out.
  int Stop(int signal, double seconds = 20.0);
  // Waits for the program to end by itself; the exit status as above.
  int Wait(double seconds = 20.0);

  // The program last started; -1 before the first start.
  pid_t Pid() const { return m_program ? m_program->Pid() : -1; }
  // A port held for this server from construction on: nothing else takes it, and the program can
  // listen on it.
  unsigned short Port() const { return m_port.Port(); }
  const std::string& Directory() const { return m_dir.Path(); }

private:
  void Launch(const std::vector<std::string>& arguments);
  std::string OutputFile() const { return Directory() + "/out.txt"; }

  std::unique_ptr<ChildProcess> m_program;
  ReservedPort m_port;
  TempDir m_dir;
};
