#include "BkXmlDocument.h"

#include "BkOwnStack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {
const char* const kNotInitialized = "BkXmlDocument is not initialized.";
const char* const kTooDeep = "Element nesting too deep";
const char* const kTooLarge = "Document too large";
const char* const kOutOfMemory = "Out of memory";

// The library's parser, ElementToSection and the section destructor recurse once per element
// level, so a hostile text could exhaust the stack. No configuration comes near this depth.
const int kMaxNesting = 256;

// The library parses on a stack of its own, sized so that no text can exhaust it: every level of
// its recursion starts at a '<' of its own, and Debian's build takes about 230 bytes a level to
// parse and free.
const std::size_t kStackBase = 256 * 1024;
const std::size_t kStackPerMarkup = 512;

// Where the markup that begins at text ends: just after the terminator for comments, CDATA,
// declarations and end tags, just after the '>' of a start tag (quoted values may hold '>').
// selfClosed tells whether a start tag ends in "/>"; null when the markup is not closed, which
// the parser reports itself.
const char* SkipMarkup(const char* text, bool* selfClosed) {
  *selfClosed = false;
  const char* end = nullptr;
  if (std::strncmp(text, "<!--", 4) == 0) {
    end = std::strstr(text + 4, "-->");
    return end ? end + 3 : nullptr;
  }
  if (std::strncmp(text, "<![CDATA[", 9) == 0) {
    end = std::strstr(text + 9, "]]>");
    return end ? end + 3 : nullptr;
  }
  if (text[1] == '!' || text[1] == '?' || text[1] == '/') {
    end = std::strchr(text, '>');
    return end ? end + 1 : nullptr;
  }
  char quote = '\0';
  for (const char* p = text + 1; *p; ++p) {
    if (quote) {
      quote = *p == quote ? '\0' : quote;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '>') {
      *selfClosed = p[-1] == '/';
      return p + 1;
    }
  }
  return nullptr;
}

// False when elements in text nest deeper than kMaxNesting. Markup the parser would refuse
// anyway may be counted loosely: it only has to stay on the safe side.
bool NestingWithinLimit(const char* text) {
  int depth = 0;
  for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p, '<')) {
    bool selfClosed = false;
    const char* next = SkipMarkup(p, &selfClosed);
    if (p[1] == '/') {
      // Before the root element the parser passes over a closing tag.
      depth = depth > 0 ? depth - 1 : 0;
    } else if (p[1] != '!' && p[1] != '?' && !selfClosed && ++depth > kMaxNesting) {
      return false;
    }
    if (!next) {
      return true;
    }
    p = next;
  }
  return true;
}

// Opens path for loading; null for anything but a readable regular file, since the library would
// try to read a directory as a document of absurd length. O_NONBLOCK keeps a FIFO from blocking
// the open; regular files ignore it.
FILE* OpenRegularFile(const char* path) {
  if (!path) {
    return nullptr;
  }
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  struct stat info {};
  FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    file = fdopen(fd, "rb");
  }
  if (!file) {
    close(fd);
  }
  return file;
}

enum class FileRead { kRead, kCannotOpen, kTooBig };

// The whole file into text.
FileRead ReadRegularFile(const char* path, std::string* text) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(OpenRegularFile(path), std::fclose);
  if (!file) {
    return FileRead::kCannotOpen;
  }
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
    if (text->size() + got > BkXmlDocument::kMaxTextSize) {
      return FileRead::kTooBig;
    }
    text->append(chunk, got);
  }
  return std::ferror(file.get()) ? FileRead::kCannotOpen : FileRead::kRead;
}

// The library's text for a file it cannot open.
std::string CannotOpenText() {
  TiXmlDocument failed;
  failed.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
  return failed.ErrorDesc();
}

// True when elements nest deeper than limit levels, root being the first level.
bool NestsDeeperThan(const TiXmlElement* root, int limit) {
  int depth = 1;
  for (const TiXmlElement* element = root; element && depth <= limit;) {
    if (const TiXmlElement* child = element->FirstChildElement()) {
      element = child;
      ++depth;
      continue;
    }
    while (element != root && !element->NextSiblingElement()) {
      element = element->Parent()->ToElement();
      --depth;
    }
    element = element == root ? nullptr : element->NextSiblingElement();
  }
  return depth > limit;
}

struct ParseResult {
  BkDataSection* root = nullptr;
  std::string error;
  bool outOfMemory = false;
};

// The tree of text, parsed as the library reads a file when asFile, else as it parses a string.
// Runs on the parser's own stack, where the library's tree is freed too.
void Parse(const char* text, size_t length, bool asFile, ParseResult* result) {
  try {
    TiXmlDocument parsed;
    if (asFile) {
      std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(const_cast<char*>(text), length, "rb"),
                                                 std::fclose);
      if (!file) throw std::bad_alloc();
      parsed.LoadFile(file.get(), TIXML_DEFAULT_ENCODING);
    } else {
      parsed.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    }
    if (parsed.Error()) {
      result->error = parsed.ErrorDesc();
    } else if (NestsDeeperThan(parsed.RootElement(), kMaxNesting)) {
      result->error = kTooDeep;
    } else {
      result->root = BkXmlDocument::ElementToSection(parsed.RootElement());
    }
  } catch (const std::bad_alloc&) {
    result->outOfMemory = true;
  }
}
}  // namespace

bool BkXmlDocument::Load(const char* text, size_t length, bool asFile) {
  if (length > kMaxTextSize) {
    m_lastError = kTooLarge;
    return false;
  }
  // Refuses plainly deep texts before the library spends time on them (its parse takes time
  // growing with the square of the depth). The stack does not rest on this scan: the parse runs
  // where any depth the text can hold fits, and the nesting is measured again on its tree.
  if (!NestingWithinLimit(text)) {
    m_lastError = kTooDeep;
    return false;
  }
  const size_t stack = kStackBase + kStackPerMarkup * std::count(text, text + length, '<');
  ParseResult result;
  if (!BkRunOnOwnStack(stack, [&] { Parse(text, length, asFile, &result); }) ||
      result.outOfMemory) {
    return OutOfMemory();
  }
  m_lastError = std::move(result.error);
  m_root.reset(result.root);
  return m_root != nullptr;
}

bool BkXmlDocument::LoadFromFile(const char* path) {
  Clear();
  try {
    std::string text;
    switch (ReadRegularFile(path, &text)) {
      case FileRead::kCannotOpen: m_lastError = CannotOpenText(); return false;
      case FileRead::kTooBig: m_lastError = kTooLarge; return false;
      case FileRead::kRead: break;
    }
    return Load(text.c_str(), text.size(), true);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

bool BkXmlDocument::LoadFromString(const char* text) {
  if (!text || !*text) {
    m_lastError = "LoadFromString:argument is invalid";
    return false;
  }
  Clear();
  try {
    return Load(text, strnlen(text, kMaxTextSize + 1), false);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

bool BkXmlDocument::OutOfMemory() {
  m_lastError = kOutOfMemory;  // short enough to need no allocation
  return false;
}

bool BkXmlDocument::BuildForSave(TiXmlDocument& out) {
  if (!m_root) {
    m_lastError = kNotInitialized;
    return false;
  }
  m_lastError.clear();
  out.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  SectionToElement(&out, nullptr, m_root.get());
  return true;
}

bool BkXmlDocument::SaveToFile(const char* path) {
  TiXmlDocument out;
  if (!BuildForSave(out)) {
    return false;
  }
  FILE* file = path ? std::fopen(path, "w") : nullptr;
  if (!file) {
    m_lastError = out.ErrorDesc();
    return false;
  }
  // The library does not look at the stream after printing; a full disk shows only here.
  bool written = out.SaveFile(file) && !std::ferror(file);
  written = std::fclose(file) == 0 && written;
  if (!written) {
    m_lastError = out.ErrorDesc();
  }
  return written;
}

bool BkXmlDocument::SaveToString(char* buffer, unsigned int size) {
  if (!buffer || size == 0) {
    m_lastError = "SaveToString:argument is invalid";
    return false;
  }
  TiXmlDocument out;
  if (!BuildForSave(out)) {
    return false;
  }
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  out.Accept(&printer);
  if (printer.Size() >= size) {
    m_lastError = "SaveToString:buffer size is too small";
    return false;
  }
  std::memset(buffer, 0, size);
  std::memcpy(buffer, printer.CStr(), printer.Size());
  return true;
}

BkDataSection* BkXmlDocument::ElementToSection(TiXmlElement* element) {
  if (!element) {
    return nullptr;
  }
  // Held until complete, so that an allocation failing on the way leaks nothing.
  std::unique_ptr<BkDataSection> section(new BkDataSection(element->Value()));
  const TiXmlNode* first = element->FirstChild();
  const TiXmlText* text = first ? first->ToText() : nullptr;
  section->SetValue(text ? text->Value() : nullptr);
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    section->SetAttribute(a->Name(), a->Value());
  }
  for (TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    std::unique_ptr<BkDataSection> childSection(ElementToSection(child));
    if (childSection) {
      section->AddChild(childSection.get());
      childSection.release();
    }
  }
  return section.release();
}

void BkXmlDocument::SectionToElement(TiXmlDocument* document, TiXmlElement* parent,
                                     BkDataSection* section) {
  TiXmlElement* element = new TiXmlElement(section->GetName());
  // A leaf always carries its text node, an empty one too, so it prints as an open and close tag.
  if (section->GetChildCount() == 0 || *section->GetValue()) {
    element->LinkEndChild(new TiXmlText(section->GetValue()));
  }
  if (parent) {
    parent->LinkEndChild(element);
  } else {
    document->LinkEndChild(element);
  }
  for (unsigned int i = 0; i < section->GetAttributeCount(); ++i) {
    const BkDataAttribute* attribute = section->GetAttributeAt(i);
    element->SetAttribute(attribute->name.c_str(), attribute->value.c_str());
  }
  for (BkDataSection* child = section->FirstChild(""); child; child = section->NextChild("")) {
    SectionToElement(document, element, child);
  }
}
