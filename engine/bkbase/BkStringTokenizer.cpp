/*
 * Cuts a private copy of the text by moving a position forward from token to token; SplitString
 * drives this to the end and collects the pieces.
 */
#include "BkStringTokenizer.h"

namespace {
// A function-local static, so tokenizers built during static initialisation find it constructed.
const std::string& DefaultDelimiters() {
  static const std::string s_defaultDelimiters(" ");
  return s_defaultDelimiters;
}
}  // namespace

BkStringTokenizer::BkStringTokenizer(const std::string& source)
    : m_source(source), m_position(0), m_delimiters(DefaultDelimiters()) {}

BkStringTokenizer::BkStringTokenizer(const std::string& source, const std::string& delimiters)
    : m_source(source), m_position(0), m_delimiters(delimiters) {}

bool BkStringTokenizer::NextToken() { return NextToken(m_delimiters); }

bool BkStringTokenizer::NextToken(const std::string& delimiters) {
  const std::string::size_type start = m_source.find_first_not_of(delimiters, m_position);
  if (start == std::string::npos) {
    // Parks the position at the end, so later calls fail too until Reset.
    m_position = static_cast<unsigned>(m_source.size());
    return false;
  }
  const std::string::size_type end = m_source.find_first_of(delimiters, start);
  if (end == std::string::npos) {
    m_token = m_source.substr(start);
    m_position = static_cast<unsigned>(m_source.size());
  } else {
    m_token = m_source.substr(start, end - start);
    // The position stays on the delimiter, which the next call skips only if its own set contains
    // it: in "a=b c", cutting at "=" gives "a", then cutting at " " gives "=b".
    m_position = static_cast<unsigned>(end);
  }
  return true;
}

void SplitString(const std::string& text, const std::string& delimiters,
                 std::vector<std::string>& out) {
  BkStringTokenizer tokenizer(text, delimiters);
  while (tokenizer.NextToken()) {
    out.push_back(tokenizer.GetToken());
  }
}
