#pragma once

#include "BkLogLayout.h"

#include <memory>
#include <vector>

class BkPatternConverterBase;

// The pattern every layout starts with: time, level right-aligned in five, logger, message.
extern const char* const BK_DEFAULT_LOG_PATTERN;

// Formats records after the pattern in its property "format"; the pattern is compiled into a
// list of converters whenever it changes, so nothing is parsed per line.
class BkPatternLayout : public BkLogLayout {
public:
  BkPatternLayout();
  ~BkPatternLayout() override;
  BkPatternLayout(const BkPatternLayout&) = delete;
  BkPatternLayout& operator=(const BkPatternLayout&) = delete;

  void Format(std::stringstream& out, const BkLogRecord& record) override;
  void WriteHeader(std::stringstream& out) override;
  void WriteFooter(std::stringstream& out) override;
  void OnPropertyChanged(const std::string& key, const std::string& oldValue,
                         const std::string& newValue) override;

  void ClearConverters();

private:
  void Compile(const std::string& pattern);
  void AddLiteral(const std::string& pattern, std::size_t from, std::size_t to);

  std::vector<std::unique_ptr<BkPatternConverterBase>> m_converters;
};
