/*
 * Compiles a line pattern into an ordered list of converters and formats a record by running them
 * one after another into the same stream. A change of the "format" property discards the list and
 * compiles it anew, so the list matches the current pattern.
 */
#include "BkPatternLayout.h"

#include "BkPatternConverter.h"
#include "BkPatternScanner.h"

const char* const BK_DEFAULT_LOG_PATTERN = "$D{%H:%M:%S} [$L{-5}] $C: $S";

namespace {

// The converter of a command letter; null for a letter that is no command.
BkPatternConverterBase* MakeCommandConverter(char letter, const std::string& option) {
  switch (letter) {
    case 'C': return new BkCatalogPatternConverter(option);
    case 'D': return new BkDateTimePatternConverter(option);
    case 'L': return new BkLevelPatternConverter(option);
    case 'S': return new BkMessagePatternConverter(option);
    case 'T': return new BkThreadPatternConverter(option);
    default: return nullptr;
  }
}

}  // namespace

BkPatternLayout::BkPatternLayout() {
  SetProperty("format", BK_DEFAULT_LOG_PATTERN);
  SetProperty("ext", ".log");
}

BkPatternLayout::~BkPatternLayout() = default;

void BkPatternLayout::Format(std::stringstream& out, const BkLogRecord& record) {
  for (const auto& converter : m_converters) converter->Convert(&out, record);
  out << std::endl;
}

void BkPatternLayout::WriteHeader(std::stringstream&) {}

void BkPatternLayout::WriteFooter(std::stringstream&) {}

void BkPatternLayout::OnPropertyChanged(const std::string& key, const std::string&,
                                        const std::string& newValue) {
  if (key != "format") return;
  ClearConverters();
  // An empty format falls back to the default pattern rather than producing blank lines.
  Compile(newValue.empty() ? std::string(BK_DEFAULT_LOG_PATTERN) : newValue);
}

void BkPatternLayout::ClearConverters() { m_converters.clear(); }

void BkPatternLayout::Compile(const std::string& pattern) {
  std::size_t position = 0;
  BkPatternCommand command;
  while (BkFindPatternCommand(pattern, position, &command)) {
    // The text between two commands becomes a literal. "[$L{-5}] " gives the literal "[", a level
    // converter with the option "-5", and the literal "] ".
    AddLiteral(pattern, position, command.start);
    if (BkPatternConverterBase* converter = MakeCommandConverter(command.letter, command.option)) {
      m_converters.emplace_back(converter);
    }
    // This also moves past a command without a converter, which therefore prints nothing: "$X{a}b"
    // writes just "b".
    position = command.end;
  }
  AddLiteral(pattern, position, pattern.size());
}

void BkPatternLayout::AddLiteral(const std::string& pattern, std::size_t from, std::size_t to) {
  if (to > from) {
    m_converters.push_back(std::make_unique<BkPatternConverter>(pattern.substr(from, to - from)));
  }
}
