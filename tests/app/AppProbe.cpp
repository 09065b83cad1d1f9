// A server program built on BkApplication for the shell's tests. The shell ignores keys other
// than --config, so "mode=..." picks what OnInit does; OnInit and OnExit report on stderr.
#include "BkApplication.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Mode(int argc, char** argv) {
  std::string mode = "run";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "mode=", 5) == 0) {
      mode = argv[i] + 5;
    }
  }
  return mode;
}

void ReportLoopRunning(evutil_socket_t, short, void*) { std::fprintf(stderr, "loop running\n"); }

void KeepAlive(evutil_socket_t, short, void*) {}

class AppProbe : public BkApplication {
public:
  AppProbe(int argc, char** argv) : BkApplication(argc, argv), m_mode(Mode(argc, argv)) {}

  bool OnInit() override {
    std::fprintf(stderr, "on-init\n");
    if (m_mode == "initfail") {
      return false;
    }
    if (m_mode == "noevents") {
      return true;
    }
    if (m_mode == "stopininit") {
      // Taken by the signal thread while no loop runs yet.
      kill(getpid(), SIGTERM);
      usleep(300 * 1000);
    }
    m_keepAlive = GetReactor()->NewTimer(KeepAlive, nullptr);
    m_started = GetReactor()->NewTimer(ReportLoopRunning, nullptr);
    return GetReactor()->AddTimer(m_keepAlive, 3600, 0) && GetReactor()->AddTimer(m_started, 0, 1);
  }

  void OnExit() override {
    for (event* timer : {m_keepAlive, m_started}) {
      if (timer) {
        GetReactor()->FreeEvent(timer);
      }
    }
    m_keepAlive = m_started = nullptr;
    std::fprintf(stderr, "on-exit\n");
  }

  void OnEvent(int) override {}

  const std::string& GetMode() const { return m_mode; }

private:
  std::string m_mode;
  event* m_keepAlive = nullptr;
  event* m_started = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  AppProbe* app = new AppProbe(argc, argv);
  const bool ran = app->Run();
  if (app->GetMode() == "signalafterrun") {
    kill(getpid(), SIGTERM);
    usleep(300 * 1000);
    std::fprintf(stderr, "survived\n");
  }
  delete app;
  return ran ? 0 : 1;
}
