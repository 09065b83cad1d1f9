#include "ServerProcess.h"

#include "Deadline.h"
#include "TextFile.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

ServerProcess::ServerProcess() {
  char pattern[] = "/tmp/zonekeep_test_XXXXXX";
  if (!mkdtemp(pattern)) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_dir = pattern;
}

ServerProcess::~ServerProcess() {
  m_program.reset();  // before its files go
  std::remove((m_dir + "/test.xml").c_str());
  std::remove(OutputFile().c_str());
  rmdir(m_dir.c_str());
}

void ServerProcess::Start(const std::string& acceptor) {
  const std::string config = m_dir + "/test.xml";
  {
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<Zonekeep>\n"
           "  <logger><default level=\"debug\"><console/></default></logger>\n"
        << "  <acceptor>" << acceptor << "</acceptor>\n</Zonekeep>\n";
  }
  Launch({"--config=" + config});
}

void ServerProcess::StartShipped() { Launch({}); }

void ServerProcess::Launch(const std::vector<std::string>& arguments) {
  ChildLaunch launch;
  launch.program = ZONEKEEP_PROGRAM;
  launch.arguments = arguments;
  launch.output = launch.errors = OutputFile();
  m_program.reset();  // the one before has gone before the next one writes the output
  m_program.reset(new ChildProcess(launch));
}

bool ServerProcess::StartListening() {
  Start("<ip>127.0.0.1</ip><port>" + std::to_string(Port()) + "</port>");
  return WaitForOutput("acceptor is listening at ");
}

std::string ServerProcess::Output() const { return ReadFile(OutputFile()); }

bool ServerProcess::WaitForOutput(const std::string& text, double seconds) {
  const Deadline deadline(seconds);
  while (m_program && !deadline.Passed()) {
    const bool ended = !m_program->Running();
    // Once it has ended, one last look at what it wrote.
    if (Output().find(text) != std::string::npos) {
      return true;
    }
    if (ended) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int ServerProcess::Stop(int signal, double seconds) {
  if (m_program) {
    m_program->Signal(signal);
  }
  return Wait(seconds);
}

int ServerProcess::Wait(double seconds) {
  return m_program && m_program->WaitForEnd(seconds) ? m_program->ExitStatus() : -1;
}
