#pragma once

#include "BkLogRecord.h"

#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>

// One piece of a formatted line.
class BkPatternConverterBase {
public:
  virtual ~BkPatternConverterBase() = default;
  virtual void Convert(std::stringstream* out, const BkLogRecord& record) = 0;
};

// Literal text, and the base of the command converters: the option is the text between the
// braces of a command, and a number at its start is the field width (negative: right-aligned),
// bounded by kMaxWidth either way.
class BkPatternConverter : public BkPatternConverterBase {
public:
  // Wider fields are cut down to this: no line needs more, and a width from the configuration
  // must not make every line a memory hog.
  static constexpr int kMaxWidth = 4096;

  BkPatternConverter() = default;
  explicit BkPatternConverter(const std::string& option);
  void Convert(std::stringstream* out, const BkLogRecord& record) override;

protected:
  void ApplyWidth(std::stringstream* out) const;
  // Writes `text` in this converter's field.
  void WriteField(std::stringstream* out, const char* text) const;

  std::string m_option;
  int m_width = 0;
};

// $C: the logger's name.
class BkCatalogPatternConverter : public BkPatternConverter {
public:
  using BkPatternConverter::BkPatternConverter;
  void Convert(std::stringstream* out, const BkLogRecord& record) override;
};

// $D: the local time through strftime, the option being the format; no width. Safe to use from
// several threads at once: the text of the last second is kept per thread.
class BkDateTimePatternConverter : public BkPatternConverter {
public:
  explicit BkDateTimePatternConverter(const std::string& option);
  void Convert(std::stringstream* out, const BkLogRecord& record) override;

private:
  const uint64_t m_id;  // names this converter's texts in the threads' caches; never reused
};

// $L: the level's name.
class BkLevelPatternConverter : public BkPatternConverter {
public:
  using BkPatternConverter::BkPatternConverter;
  void Convert(std::stringstream* out, const BkLogRecord& record) override;
};

// $S: the message.
class BkMessagePatternConverter : public BkPatternConverter {
public:
  using BkPatternConverter::BkPatternConverter;
  void Convert(std::stringstream* out, const BkLogRecord& record) override;
};

// $T: the id of the thread that formats the line.
class BkThreadPatternConverter : public BkPatternConverter {
public:
  using BkPatternConverter::BkPatternConverter;
  void Convert(std::stringstream* out, const BkLogRecord& record) override;
};

// A fixed caption; no command builds it.
class BkCaptionPatternConverter : public BkPatternConverterBase {
public:
  explicit BkCaptionPatternConverter(const std::string& text) : m_text(text) {}
  void Convert(std::stringstream* out, const BkLogRecord& record) override;

private:
  std::string m_text;
};
