#include "ServerProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <chrono>

namespace {

const int kStillRunning = -2;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

}  // namespace

ServerProcess::ServerProcess() : m_pid(-1), m_status(kStillRunning) {
  char pattern[] = "/tmp/zonekeep_test_XXXXXX";
  if (!mkdtemp(pattern)) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_dir = pattern;
}

ServerProcess::~ServerProcess() {
  if (m_pid > 0 && m_status == kStillRunning) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  std::remove((m_dir + "/test.xml").c_str());
  std::remove((m_dir + "/out.txt").c_str());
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
  Launch(("--config=" + config).c_str());
}

void ServerProcess::StartShipped() { Launch(nullptr); }

void ServerProcess::Launch(const char* argument) {
  const std::string output = m_dir + "/out.txt";
  m_status = kStillRunning;
  m_pid = fork();
  if (m_pid == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execl(ZONEKEEP_PROGRAM, ZONEKEEP_PROGRAM, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
}

bool ServerProcess::StartListening() {
  Start("<ip>127.0.0.1</ip><port>" + std::to_string(Port()) + "</port>");
  return WaitForOutput("acceptor is listening at ");
}

std::string ServerProcess::Output() const {
  std::ifstream in(m_dir + "/out.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ServerProcess::WaitForOutput(const std::string& text, double seconds) {
  const double end = Now() + seconds;
  while (Now() < end) {
    if (Output().find(text) != std::string::npos) {
      return true;
    }
    if (m_status == kStillRunning) {
      int raw = 0;
      if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
        m_status = StatusOf(raw);
        continue;  // one last look at what it wrote
      }
    } else {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int ServerProcess::Stop(int signal, double seconds) {
  if (m_status == kStillRunning) {
    kill(m_pid, signal);
  }
  return Wait(seconds);
}

int ServerProcess::Wait(double seconds) {
  const double end = Now() + seconds;
  while (m_status == kStillRunning) {
    int raw = 0;
    if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
      m_status = StatusOf(raw);
      break;
    }
    if (Now() >= end) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return m_status;
}
