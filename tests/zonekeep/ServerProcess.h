#pragma once

#include "ReservedPort.h"

#include <string>
#include <sys/types.h>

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

  // A port held for this server from construction on: nothing else takes it, and the program can
  // listen on it.
  unsigned short Port() const { return m_port.Port(); }
  const std::string& Directory() const { return m_dir; }

private:
  void Launch(const char* argument);

  pid_t m_pid;
  int m_status;
  ReservedPort m_port;
  std::string m_dir;
};
