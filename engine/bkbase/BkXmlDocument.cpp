#include "BkXmlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <tinyxml.h>

namespace {
const char* const kNotInitialized = "BkXmlDocument is not initialized.";
const char* const kTooDeep = "Element nesting too deep";

// The library's parser, ElementToSection and the section destructor recurse once per element
// level, so a hostile text could exhaust the stack. No configuration comes near this depth.
const int kMaxNesting = 256;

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

// The whole file as text, for the nesting check before the library parses it; the file is
// rewound for the library.
bool NestingWithinLimit(FILE* file) {
  std::string text;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    text.append(chunk, got);
  }
  std::rewind(file);
  return NestingWithinLimit(text.c_str());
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
}  // namespace

bool BkXmlDocument::TakeParsed(TiXmlDocument& parsed) {
  if (parsed.Error()) {
    m_lastError = parsed.ErrorDesc();
    return false;
  }
  m_root = ElementToSection(parsed.RootElement());
  return m_root != nullptr;
}

bool BkXmlDocument::LoadFromFile(const char* path) {
  Clear();
  TiXmlDocument parsed;
  FILE* file = OpenRegularFile(path);
  if (!file) {
    parsed.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return TakeParsed(parsed);
  }
  const bool shallow = NestingWithinLimit(file);
  if (shallow) {
    parsed.LoadFile(file, TIXML_DEFAULT_ENCODING);
  }
  std::fclose(file);
  if (!shallow) {
    m_lastError = kTooDeep;
    return false;
  }
  return TakeParsed(parsed);
}

bool BkXmlDocument::LoadFromString(const char* text) {
  if (!text || !*text) {
    m_lastError = "LoadFromString:argument is invalid";
    return false;
  }
  Clear();
  if (!NestingWithinLimit(text)) {
    m_lastError = kTooDeep;
    return false;
  }
  TiXmlDocument parsed;
  parsed.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
  return TakeParsed(parsed);
}

bool BkXmlDocument::BuildForSave(TiXmlDocument& out) {
  if (!m_root) {
    m_lastError = kNotInitialized;
    return false;
  }
  m_lastError.clear();
  out.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  SectionToElement(&out, nullptr, m_root);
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
  BkDataSection* section = new BkDataSection(element->Value());
  const TiXmlNode* first = element->FirstChild();
  const TiXmlText* text = first ? first->ToText() : nullptr;
  section->SetValue(text ? text->Value() : nullptr);
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    section->SetAttribute(a->Name(), a->Value());
  }
  for (TiXmlElement* child = element->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    BkDataSection* childSection = ElementToSection(child);
    if (childSection) {
      section->AddChild(childSection);
    }
  }
  return section;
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
