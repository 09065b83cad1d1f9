#pragma once

#include "BkLoggerImpl.h"

#include <map>
#include <string>
#include <vector>

class BkDataSection;
class BkLogHandlerFactory;

// The process-wide registry of loggers: hands out the root logger and named loggers, owns every
// logger and every handler the configuration made, and deletes them all in Shutdown.
class BkLoggerManager {
public:
  BkLoggerManager() = delete;

  // Created on first use at level OFF with the empty name and no handler; never null.
  static BkLoggerImpl* GetRootLogger();
  // The logger stored under `name`; otherwise a copy of the root logger (its level and handlers
  // as they are now) is stored under that name. Never null.
  static BkLoggerImpl* GetLogger(const char* name);
  // Stores `logger` under `name`, taking ownership; a different logger stored there is deleted.
  static void SetLogger(const char* name, BkLoggerImpl* logger);
  // Deletes every logger, then every handler.
  static void Shutdown();

  // Builds loggers and handlers from the children of `loggerSection`: "default" is the root
  // logger, any other element the logger of its name; its "level" attribute (any letter case,
  // default "info") sets the level and its children are handlers made by the factory of their
  // element name. Built-in "file" and "console" factories serve unless `factories` holds one of
  // that name. Takes ownership of `factories` and deletes them all before it returns.
  static void Configure(const std::string& appName, BkDataSection* loggerSection,
                        std::vector<BkLogHandlerFactory*>& factories);
  static void Configure(const std::string& appName, BkDataSection* loggerSection);

private:
  static BkLoggerImpl* CreateLogger(BkDataSection* section,
                                    std::map<std::string, BkLogHandlerFactory*>* factories);

  static BkLoggerImpl* s_rootLogger;
  static std::map<std::string, BkLoggerImpl*> s_loggers;
  static std::vector<BkLogHandler*> s_handlers;
};

// The level of a configured level text: TRACE to OFF in any letter case; anything else is INFO.
int BkParseLogLevel(const std::string& text);
