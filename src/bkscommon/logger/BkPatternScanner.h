#pragma once

#include <cstddef>
#include <string>

// One command of a line pattern: "$" and a capital letter, optionally followed by blanks and an
// option in braces that holds at least one character and no "{", "$" or "}".
struct BkPatternCommand {
  std::size_t start = 0;  // index of the "$"
  std::size_t end = 0;    // one past the command's last character
  char letter = 0;
  bool hasOption = false;
  std::string option;
};

// Finds the leftmost command that starts at or after `from`; false when there is none. A braced
// option always belongs to its command; malformed braces are left out of the command.
bool BkFindPatternCommand(const std::string& pattern, std::size_t from, BkPatternCommand* command);
