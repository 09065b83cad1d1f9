#include "BkApplication.h"

#include "BkConsoleSignals.h"
#include "BkLogRecord.h"
#include "BkLoggerManager.h"
#include "BkRemoteLogHandler.h"
#include "BkXmlDocument.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

BkIOReactor g_reactor;

namespace {

const char kConfigKey[] = "--config";
// Configuration and logging failures end the process with this status; the program path keeps -1.
const int kStartupFailure = 1;

// Set by a console stop event: a Stop(0) made while no loop runs is forgotten by the reactor, so
// an event that arrives during OnInit is remembered here.
std::atomic<bool> s_stopRequested(false);

void StopOnConsoleEvent() {
  s_stopRequested = true;
  BkApplication::GetReactor()->Stop(0);
}

// Keeps the console handler away from the reactor once Run is over, however it ends.
struct ConsoleHandlerScope {
  ConsoleHandlerScope() {
    s_stopRequested = false;
    BkConsoleSignals::Arm(StopOnConsoleEvent);
  }
  ~ConsoleHandlerScope() { BkConsoleSignals::Disarm(); }
  ConsoleHandlerScope(const ConsoleHandlerScope&) = delete;
  ConsoleHandlerScope& operator=(const ConsoleHandlerScope&) = delete;
};

// The value of the last "--config=" argument, or the default path. Arguments without '=' and
// other keys are ignored.
std::string ConfigPath(int argc, char** argv, const std::string& defaultPath) {
  std::string path = defaultPath;
  for (int i = 1; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (equals && std::string(argv[i], equals - argv[i]) == kConfigKey) {
      path = equals + 1;
    }
  }
  return path;
}

}  // namespace

BkApplication::BkApplication(int argc, char** argv)
    : m_postConfigCheck(false), m_config(std::make_unique<BkXmlDocument>()) {
  assert(argc > 0);
  if (!GetAppInfo(argc > 0 ? argv[0] : nullptr, &m_appInfo)) {
    std::fprintf(stderr, "init appinfo error.\n");
    std::exit(-1);
  }
  const std::string path = ConfigPath(argc, argv, std::string(m_appInfo.name) + ".xml");
  if (!m_config->LoadFromFile(path.c_str())) {
    std::fprintf(stderr, "load config file error(%s).%s\n", path.c_str(), m_config->GetLastError());
    std::exit(kStartupFailure);
  }
  BkDataSection* loggerSection = m_config->GetSection("logger");
  if (!loggerSection) {
    std::fprintf(stderr, "init logger error.\n");
    std::exit(kStartupFailure);
  }
  std::vector<BkLogHandlerFactory*> factories;
  factories.push_back(new BkRemoteLogHandlerFactory(m_appInfo.name, GetReactor()));
  BkLoggerManager::Configure(m_appInfo.name, loggerSection, factories);
  if (m_postConfigCheck && !PostConfigCheck()) {
    std::exit(-1);
  }
}

// The configuration document outlives the loggers set up from it.
BkApplication::~BkApplication() { BkLoggerManager::Shutdown(); }

bool BkApplication::Run() {
  const std::string name = m_appInfo.name;
  LogInfo(name + " is starting");
  if (!g_reactor.Initialize()) {
    LogFatal("IO Reactor initialize error.");
    return false;
  }
  LogInfo(std::string("IO Reactor is initialized with ") + g_reactor.GetKernelName());
  ConsoleHandlerScope consoleHandler;
  const bool started = OnInit();
  bool dispatched = true;
  if (started) {
    GetLogger()->Open();
    dispatched = s_stopRequested || g_reactor.Dispatch(false);
    if (!dispatched) {
      LogFatal("IO Reactor dispatch error.\n");
    }
  }
  // After a failed dispatch too: the server's work is torn down before the shell's.
  OnExit();
  if (dispatched) {
    LogInfo(name + " has stopped");
  }
  return started && dispatched;
}

void BkApplication::Stop() { g_reactor.Stop(0); }

BkIOReactor* BkApplication::GetReactor() { return &g_reactor; }

BkLogger* BkApplication::GetLogger() { return BkLoggerManager::GetRootLogger(); }

bool BkApplication::PostConfigCheck() { return false; }

void BkApplication::LogInfo(const std::string& text) {
  if (GetLogger()->IsInfoEnabled()) {
    GetLogger()->Log(BK_LOG_INFO, text.c_str());
  }
}

void BkApplication::LogFatal(const std::string& text) {
  if (GetLogger()->IsFatalEnabled()) {
    GetLogger()->Log(BK_LOG_FATAL, text.c_str());
  }
}
