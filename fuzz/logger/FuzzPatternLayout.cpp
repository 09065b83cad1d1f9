// The pattern layout's parser over arbitrary patterns. Input: the pattern, a zero byte, then the
// message. Each formatted line is compared with a reference built from the command expression
// itself, run through the C library's extended regular expressions: literal text copied, C, L, S
// and T written with the option's field width (bounded to 4096 either way), D through strftime
// with the option, any other capital letter dropped.
#include "BkFuzzCheck.h"
#include "BkLogRecord.h"
#include "BkLoggerImpl.h"
#include "BkPatternLayout.h"

#include <regex.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

namespace {

const char* const kDefaultPattern = "$D{%H:%M:%S} [$L{-5}] $C: $S";
// Wider fields, either way, are cut to this.
const int kWidestField = 4096;

// A number beyond int reads as int's limit, and so as the widest field.
int WidthOf(const std::string& option) {
  std::istringstream in(option);
  int width = 0;
  in >> width;
  return std::clamp(width, -kWidestField, kWidestField);
}

std::string Padded(const std::string& value, int width) {
  const size_t field = static_cast<size_t>(width < 0 ? -static_cast<long>(width) : width);
  if (width == 0 || value.size() >= field) return value;
  const std::string blanks(field - value.size(), ' ');
  return width > 0 ? value + blanks : blanks + value;
}

// The command expression. At any position its braced alternative, when it matches, is the longer
// one, so the leftmost-longest match of POSIX picks it just as an ordered alternation would.
class CommandExpression {
public:
  CommandExpression() {
    BK_FUZZ_CHECK(regcomp(&m_regex, "\\$([A-Z]) *\\{([^{$}]+)\\}|\\$([A-Z])", REG_EXTENDED) == 0);
  }
  ~CommandExpression() { regfree(&m_regex); }
  CommandExpression(const CommandExpression&) = delete;
  CommandExpression& operator=(const CommandExpression&) = delete;

  // Groups: 0 the whole command, 1 the braced letter, 2 the option, 3 the bare letter.
  bool Find(const char* text, regmatch_t (&groups)[4]) const {
    return regexec(&m_regex, text, 4, groups, 0) == 0;
  }

private:
  regex_t m_regex;
};

// The expected line.
std::string Reference(const std::string& pattern, const BkLogRecord& record) {
  static const CommandExpression command;
  const std::string text = pattern.empty() ? std::string(kDefaultPattern) : pattern;
  std::string out;
  size_t from = 0;
  regmatch_t groups[4];
  while (from <= text.size() && command.Find(text.c_str() + from, groups)) {
    out.append(text, from, static_cast<size_t>(groups[0].rm_so));
    const bool braced = groups[1].rm_so >= 0;
    const char letter =
        text[from + static_cast<size_t>(braced ? groups[1].rm_so : groups[3].rm_so)];
    const std::string option =
        braced ? text.substr(from + groups[2].rm_so, groups[2].rm_eo - groups[2].rm_so) : "";
    const int width = WidthOf(option);
    switch (letter) {
      case 'C': out += Padded(record.logger->GetName(), width); break;
      case 'L': out += Padded(BkLogLevelName(record.level), width); break;
      case 'S': out += Padded(record.message, width); break;
      case 'T': out += Padded(std::to_string(gettid()), width); break;
      case 'D': {
        char buffer[128] = {};
        out.append(buffer, strftime(buffer, sizeof buffer, option.c_str(), &record.localTime));
        break;
      }
      default: break;
    }
    from += static_cast<size_t>(groups[0].rm_eo);
  }
  out.append(text, std::min(from, text.size()), std::string::npos);
  return out + "\n";
}

std::string Formatted(BkPatternLayout& layout, const BkLogRecord& record) {
  std::stringstream out;
  layout.Format(out, record);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* zero = static_cast<const char*>(std::memchr(begin, 0, size));
  const std::string pattern(begin, zero ? zero : begin + size);
  const std::string message = zero ? std::string(zero + 1, begin + size) : std::string("message");

  BkLoggerImpl logger;
  logger.SetName("socket");
  BkLogRecord record;
  record.logger = &logger;
  record.level = static_cast<int>(size % BK_LOG_LEVEL_COUNT);
  record.message = message;
  record.time = 1798707907;  // 2026-12-31 09:05:07 UTC
  const time_t when = static_cast<time_t>(record.time);
  gmtime_r(&when, &record.localTime);

  const std::string expected = Reference(pattern, record);

  BkPatternLayout layout;
  layout.SetProperty("format", pattern);
  BK_FUZZ_CHECK(layout.GetProperty("format") == pattern);
  BK_FUZZ_CHECK(Formatted(layout, record) == expected);
  // Formatting again gives the same line (the date text is cached per second), and neither the
  // same pattern set again nor the extension changes anything.
  layout.SetProperty("format", pattern);
  layout.SetProperty("ext", pattern);
  BK_FUZZ_CHECK(Formatted(layout, record) == expected);
  BK_FUZZ_CHECK(layout.GetProperty("ext") == pattern);

  // A record of the root logger: the logger name is empty.
  BkLoggerImpl root;
  record.logger = &root;
  BK_FUZZ_CHECK(Formatted(layout, record) == Reference(pattern, record));
  return 0;
}
