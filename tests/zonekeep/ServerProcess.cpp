/*
 * Writes a configuration, launches the server as a child process and follows it through the file
 * that receives its output. The starting methods all go through Launch, which replaces the child
 * held before. WaitForOutput, Stop and Wait then act on that child, and give false or -1 when
 * there is none.
 */
#include "ServerProcess.h"

#include "Deadline.h"
#include "TextFile.h"

#include <chrono>
#include <fstream>
#include <thread>

ServerProcess::ServerProcess() : m_dir("zonekeep_test_") {}

ServerProcess::~ServerProcess() {
  m_program.reset();  // before its folder goes
}

void ServerProcess::Start(const std::string& acceptor) {
  const std::string config = Directory() + "/test.xml";
  {
    // The inner block closes the stream, so the configuration is completely written before the
    // program is launched to read it.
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
    // Asked before the output is read: the other way round, text written between the read and the
    // exit would be missed.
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
