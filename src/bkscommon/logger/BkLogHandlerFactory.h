#pragma once

#include <string>

class BkDataSection;
class BkLogHandler;

// Makes the handler of one kind of handler element of the logging configuration.
class BkLogHandlerFactory {
public:
  explicit BkLogHandlerFactory(const std::string& appName) : m_name(appName) {}
  virtual ~BkLogHandlerFactory() = default;
  BkLogHandlerFactory(const BkLogHandlerFactory&) = delete;
  BkLogHandlerFactory& operator=(const BkLogHandlerFactory&) = delete;

  // The element name this factory serves.
  virtual const char* GetName() = 0;
  // A new handler, owned by the caller; the element's text, when not empty, is its line pattern.
  virtual BkLogHandler* CreateHandler(BkDataSection* element) = 0;

protected:
  std::string m_name;  // the application's name, given to every handler made
};

// "file": attributes "dir" (default empty) and "policy" (comma-separated words, default "daily").
class BkFileLogHandlerFactory : public BkLogHandlerFactory {
public:
  using BkLogHandlerFactory::BkLogHandlerFactory;
  const char* GetName() override { return "file"; }
  BkLogHandler* CreateHandler(BkDataSection* element) override;
};

// "console".
class BkConsoleLogHandlerFactory : public BkLogHandlerFactory {
public:
  using BkLogHandlerFactory::BkLogHandlerFactory;
  const char* GetName() override { return "console"; }
  BkLogHandler* CreateHandler(BkDataSection* element) override;
};

// The policy flags of a comma-separated list of policy words. Words are matched exactly; other
// words are ignored, and a list without any known word means daily.
int BkParseLogPolicy(const std::string& words);
