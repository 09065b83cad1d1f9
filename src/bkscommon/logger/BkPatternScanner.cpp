/*
 * Scans a pattern from left to right for "$" and a capital letter, then tries to take a braced
 * option right after them.
 */
#include "BkPatternScanner.h"

namespace {

bool IsCommandLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool IsOptionChar(char c) { return c != '{' && c != '$' && c != '}'; }

// Length of " *\{[^{$}]+\}" at `at`, or 0 when no option starts there.
std::size_t MatchOption(const std::string& pattern, std::size_t at, std::string* option) {
  std::size_t i = at;
  while (i < pattern.size() && pattern[i] == ' ') ++i;
  if (i >= pattern.size() || pattern[i] != '{') return 0;
  const std::size_t first = ++i;
  while (i < pattern.size() && IsOptionChar(pattern[i])) ++i;
  // Empty, unclosed or nested braces are no option, and the caller's string stays untouched.
  if (i == first || i >= pattern.size() || pattern[i] != '}') return 0;
  option->assign(pattern, first, i - first);
  // The length counts blanks and braces: " {-5}" gives 5, while the option is "-5".
  return i + 1 - at;
}

}  // namespace

bool BkFindPatternCommand(const std::string& pattern, std::size_t from, BkPatternCommand* command) {
  for (std::size_t i = from; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '$' || !IsCommandLetter(pattern[i + 1])) continue;
    command->start = i;
    command->letter = pattern[i + 1];
    command->option.clear();
    const std::size_t optionLength = MatchOption(pattern, i + 2, &command->option);
    command->hasOption = optionLength > 0;
    command->end = i + 2 + optionLength;
    return true;
  }
  return false;
}
