#pragma once

#include "BkAppInfo.h"
#include "BkDataDocument.h"
#include "BkIOReactor.h"
#include "BkLogger.h"

#include <memory>

// The process-wide event loop: constructed before main, initialised by BkApplication::Run.
extern BkIOReactor g_reactor;

// The shell of a server program. The constructor finds the program's name and directory, makes
// that directory the current one, loads the configuration (the program name + ".xml", or the
// file of the last "--config=FILE" argument) and configures logging from its "logger" section;
// a failure there ends the process. Run drives the loop between OnInit and OnExit until a
// console stop event (SIGINT, SIGQUIT, SIGHUP or SIGTERM) arrives.
class BkApplication {
public:
  BkApplication(int argc, char** argv);
  // Shuts the logger manager down, then deletes the configuration.
  virtual ~BkApplication();

  BkApplication(const BkApplication&) = delete;
  BkApplication& operator=(const BkApplication&) = delete;

  // Starts the server's own work once the loop exists; false when it failed to start.
  virtual bool OnInit() = 0;
  // Tears the server's work down after the loop has ended.
  virtual void OnExit() = 0;
  virtual void OnEvent(int event) = 0;

  // True when the loop ran and ended on a stop; false when the loop could not be initialised or
  // run, or OnInit failed. OnExit runs whenever OnInit has been called.
  bool Run();
  void Stop();

  static BkIOReactor* GetReactor();
  // The root logger.
  BkLogger* GetLogger();
  bool PostConfigCheck();

private:
  void LogInfo(const std::string& text);
  void LogFatal(const std::string& text);

  bool m_postConfigCheck;

protected:
  BkAppInfo m_appInfo;
  std::unique_ptr<BkDataDocument> m_config;
};
