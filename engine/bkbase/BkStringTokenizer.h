#pragma once

#include <string>
#include <vector>

// Cuts a text into tokens at any character of a delimiter set. Runs of delimiters never yield
// empty tokens, and delimiters at either end of the text are skipped.
class BkStringTokenizer {
public:
  // Cuts at blanks.
  explicit BkStringTokenizer(const std::string& source);
  BkStringTokenizer(const std::string& source, const std::string& delimiters);

  // Moves to the next token; false once the text is used up (the last token is kept).
  bool NextToken();
  // The same step with another delimiter set for this one call.
  bool NextToken(const std::string& delimiters);
  const std::string& GetToken() const { return m_token; }
  // Starts again from the beginning of the text; the last token is kept.
  void Reset() { m_position = 0; }

private:
  std::string m_source;
  unsigned m_position;
  std::string m_token;
  std::string m_delimiters;
};

// Appends every token of text, in order, to out (which is not cleared first).
void SplitString(const std::string& text, const std::string& delimiters,
                 std::vector<std::string>& out);
