#include "BkLogHandlerFactory.h"

#include "BkConsoleLogHandler.h"
#include "BkDataSection.h"
#include "BkFileLogHandler.h"
#include "BkPatternLayout.h"
#include "BkStringTokenizer.h"

#include <vector>

int BkParseLogPolicy(const std::string& words) {
  static const struct {
    const char* word;
    int flag;
  } kPolicies[] = {
      {"single", LOG_POLICY_SINGLE},   {"daily", LOG_POLICY_DAILY},
      {"weekly", LOG_POLICY_WEEKLY},   {"monthly", LOG_POLICY_MONTHLY},
      {"process", LOG_POLICY_PROCESS},
  };
  std::vector<std::string> tokens;
  SplitString(words, ",", tokens);
  int policy = 0;
  for (const std::string& token : tokens) {
    for (const auto& entry : kPolicies) {
      if (token == entry.word) policy |= entry.flag;
    }
  }
  return policy ? policy : LOG_POLICY_DAILY;
}

BkLogHandler* BkFileLogHandlerFactory::CreateHandler(BkDataSection* element) {
  const std::string dir = element->GetAttribute("dir", "");
  const std::string pattern = element->GetValue();
  const int policy = BkParseLogPolicy(element->GetAttribute("policy", "daily"));
  BkPatternLayout* layout = new BkPatternLayout;
  if (!pattern.empty()) layout->SetProperty("format", pattern);
  return new BkFileLogHandler(layout, dir, m_name, policy);
}

BkLogHandler* BkConsoleLogHandlerFactory::CreateHandler(BkDataSection* element) {
  BkConsoleLogHandler* handler = new BkConsoleLogHandler;
  handler->SetFormat(element->GetValue());
  return handler;
}
