/*
 * Keeps loggers by name and builds them, with their handlers, from a configuration section.
 * Configure gathers the factories by element name, CreateLogger turns each child section into a
 * logger, and SetLogger stores the named ones. GetLogger serves lookups and copies the root logger
 * for a name it does not know.
 */
#include "BkLoggerManager.h"

#include "BkDataSection.h"
#include "BkLogHandlerFactory.h"

#include <cassert>
#include <cctype>

BkLoggerImpl* BkLoggerManager::s_rootLogger = nullptr;
std::map<std::string, BkLoggerImpl*> BkLoggerManager::s_loggers;
std::vector<BkLogHandler*> BkLoggerManager::s_handlers;

int BkParseLogLevel(const std::string& text) {
  std::string upper = text;
  // toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
  // first.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (int level = BK_LOG_TRACE; level <= BK_LOG_OFF; ++level) {
    if (upper == g_logLevelNames[level]) return level;
  }
  return BK_LOG_INFO;
}

BkLoggerImpl* BkLoggerManager::GetRootLogger() {
  if (!s_rootLogger) s_rootLogger = new BkLoggerImpl;
  return s_rootLogger;
}

BkLoggerImpl* BkLoggerManager::GetLogger(const char* name) {
  const auto it = s_loggers.find(name);
  if (it != s_loggers.end()) return it->second;
  // The copy is a snapshot: a level or handler given to the root logger later does not reach it.
  BkLoggerImpl* logger = new BkLoggerImpl(*GetRootLogger());
  logger->SetName(name);
  s_loggers[name] = logger;
  return logger;
}

void BkLoggerManager::SetLogger(const char* name, BkLoggerImpl* logger) {
  // Copied first: the name may belong to the logger about to be deleted.
  const std::string key = name;
  const auto it = s_loggers.find(key);
  if (it != s_loggers.end()) {
    // Storing the same logger again must not delete it.
    if (it->second != logger) delete it->second;
    s_loggers.erase(it);
  }
  s_loggers[key] = logger;
}

void BkLoggerManager::Shutdown() {
  // Loggers go before handlers because they hold plain pointers to them.
  for (auto& entry : s_loggers) delete entry.second;
  s_loggers.clear();
  delete s_rootLogger;
  s_rootLogger = nullptr;
  for (BkLogHandler* handler : s_handlers) delete handler;
  s_handlers.clear();
}

void BkLoggerManager::Configure(const std::string& appName, BkDataSection* loggerSection) {
  std::vector<BkLogHandlerFactory*> none;
  Configure(appName, loggerSection, none);
}

void BkLoggerManager::Configure(const std::string& appName, BkDataSection* loggerSection,
                                std::vector<BkLogHandlerFactory*>& factories) {
  std::map<std::string, BkLogHandlerFactory*> byName;
  for (BkLogHandlerFactory* factory : factories) {
    BkLogHandlerFactory*& slot = byName[factory->GetName()];
    // Of two factories with one name the later wins and the earlier is deleted; the same pointer
    // listed twice is kept.
    if (slot != factory) delete slot;
    slot = factory;
  }
  if (!byName.count("file")) byName["file"] = new BkFileLogHandlerFactory(appName);
  if (!byName.count("console")) byName["console"] = new BkConsoleLogHandlerFactory(appName);

  for (BkDataSection* child = loggerSection->FirstChild(""); child;
       child = loggerSection->NextChild("")) {
    BkLoggerImpl* logger = CreateLogger(child, &byName);
    assert(logger);
    // The root logger has the empty name and stays out of the map, or Shutdown would delete it
    // twice.
    if (*logger->GetName()) SetLogger(logger->GetName(), logger);
  }

  for (auto& entry : byName) delete entry.second;
  byName.clear();
}

BkLoggerImpl* BkLoggerManager::CreateLogger(
    BkDataSection* section, std::map<std::string, BkLogHandlerFactory*>* factories) {
  BkLoggerImpl* logger;
  if (std::string(section->GetName()) == "default") {
    logger = GetRootLogger();
  } else {
    // Unlike GetLogger, this starts from an empty logger, so a configured one inherits neither
    // level nor handlers from the root.
    logger = new BkLoggerImpl;
    logger->SetName(section->GetName());
  }
  logger->SetLevel(BkParseLogLevel(section->GetAttribute("level", "info")));

  for (BkDataSection* element = section->FirstChild(""); element;
       element = section->NextChild("")) {
    const auto it = factories->find(element->GetName());
    if (it == factories->end()) continue;
    BkLogHandler* handler = it->second->CreateHandler(element);
    assert(handler);
    // The handler is owned here, not by the logger, since copies of the logger share it.
    s_handlers.push_back(handler);
    logger->AddHandler(handler);
  }
  return logger;
}
