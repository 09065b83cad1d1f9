// The XML configuration load over arbitrary text, from a string and from a file.
// Both loads must agree; a loaded tree must answer its own lookups (child walks, attributes,
// dotted paths); a saved tree must load again, and saving is stable after one round, since the
// XML library condenses white space on loading.
#include "BkFuzzCheck.h"
#include "BkXmlDocument.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_scratchFile;

bool SameTree(BkDataSection* a, BkDataSection* b) {
  if (std::strcmp(a->GetName(), b->GetName()) != 0 ||
      std::strcmp(a->GetValue(), b->GetValue()) != 0 ||
      a->GetAttributeCount() != b->GetAttributeCount() ||
      a->GetChildCount() != b->GetChildCount()) {
    return false;
  }
  for (unsigned i = 0; i < a->GetAttributeCount(); ++i) {
    const BkDataAttribute* x = a->GetAttributeAt(i);
    const BkDataAttribute* y = b->GetAttributeAt(i);
    if (x->name != y->name || x->value != y->value) return false;
  }
  BkDataSection* x = a->FirstChild("");
  BkDataSection* y = b->FirstChild("");
  for (; x && y; x = a->NextChild(""), y = b->NextChild("")) {
    if (!SameTree(x, y)) return false;
  }
  return !x && !y;
}

// The lookups the configuration readers make, checked against the section's own lists.
void CheckLookups(BkDataSection* section) {
  const unsigned attributes = section->GetAttributeCount();
  BK_FUZZ_CHECK(section->GetAttributeAt(attributes) == nullptr);
  for (unsigned i = 0; i < attributes; ++i) {
    const BkDataAttribute* attribute = section->GetAttributeAt(i);
    unsigned first = 0;
    while (section->GetAttributeAt(first)->name != attribute->name) ++first;
    BK_FUZZ_CHECK(section->GetAttribute(attribute->name.c_str(), nullptr) ==
                  section->GetAttributeAt(first)->value.c_str());
  }
  (void)section->GetValue<unsigned short>(60000);

  unsigned walked = 0;
  for (BkDataSection* child = section->FirstChild(""); child; child = section->NextChild("")) {
    ++walked;
  }
  BK_FUZZ_CHECK(walked == section->GetChildCount());

  std::vector<BkDataSection*> children;
  for (BkDataSection* child = section->FirstChild(""); child; child = section->NextChild("")) {
    children.push_back(child);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    // The walk over one name meets its children in document order, the first of them first.
    const char* name = children[i]->GetName();
    BkDataSection* found = section->FirstChild(name);
    size_t expected = 0;
    while (*name && std::strcmp(children[expected]->GetName(), name) != 0) ++expected;
    BK_FUZZ_CHECK(found == children[expected]);
    BK_FUZZ_CHECK(section->LastChild(name) != nullptr);
  }
  for (BkDataSection* child : children) CheckLookups(child);
}

// The dotted path of the first-child chain finds its end, as long as no name holds a dot.
void CheckPath(BkXmlDocument& document) {
  std::string path;
  BkDataSection* section = document.GetRoot();
  while (section->GetChildCount() > 0) {
    BkDataSection* child = section->FirstChild("");
    if (!*child->GetName() || std::strchr(child->GetName(), '.')) return;
    path += path.empty() ? "" : ".";
    path += child->GetName();
    // An earlier sibling of the same name is what a path takes.
    if (section->FirstChild(child->GetName()) != child) return;
    section = child;
    BK_FUZZ_CHECK(document.GetSection(path.c_str()) == section);
  }
}

// Strict UTF-8: every lead byte followed by exactly its continuation bytes.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

bool TreeIsUtf8(BkDataSection* section) {
  if (!IsUtf8(section->GetName()) || !IsUtf8(section->GetValue())) return false;
  for (unsigned i = 0; i < section->GetAttributeCount(); ++i) {
    const BkDataAttribute* attribute = section->GetAttributeAt(i);
    if (!IsUtf8(attribute->name) || !IsUtf8(attribute->value)) return false;
  }
  for (BkDataSection* child = section->FirstChild(""); child; child = section->NextChild("")) {
    if (!TreeIsUtf8(child)) return false;
  }
  return true;
}

std::string Save(BkXmlDocument& document) {
  std::vector<char> buffer(4096);
  while (!document.SaveToString(buffer.data(), static_cast<unsigned>(buffer.size()))) {
    BK_FUZZ_CHECK(std::strcmp(document.GetLastError(), "SaveToString:buffer size is too small") ==
                  0);
    buffer.resize(buffer.size() * 2);
  }
  BK_FUZZ_CHECK(*document.GetLastError() == '\0');
  const std::string text(buffer.data());
  // The exact size fails, since the terminator must fit too, and leaves the buffer alone.
  std::vector<char> exact(text.size(), 'x');
  BK_FUZZ_CHECK(!document.SaveToString(exact.data(), static_cast<unsigned>(exact.size())));
  BK_FUZZ_CHECK(std::string(exact.begin(), exact.end()) == std::string(text.size(), 'x'));
  return text;
}

void CheckLoaded(BkXmlDocument& document, bool loaded) {
  if (!loaded) {
    BK_FUZZ_CHECK(document.GetRoot() == nullptr);
    BK_FUZZ_CHECK(document.GetSection("logger") == nullptr);
    return;
  }
  BK_FUZZ_CHECK(document.GetRoot() != nullptr);
  BK_FUZZ_CHECK(*document.GetLastError() == '\0');
}

bool LoadFile(BkXmlDocument& document, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(g_scratchFile.c_str(), "wb");
  BK_FUZZ_CHECK(file != nullptr);
  BK_FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  BK_FUZZ_CHECK(std::fclose(file) == 0);
  return document.LoadFromFile(g_scratchFile.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_scratchFile = "/tmp/bk-fuzz-xml-" + std::to_string(getpid()) + ".xml";
  std::atexit([] { std::remove(g_scratchFile.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  BkXmlDocument fromString;
  const bool loaded = fromString.LoadFromString(text.c_str());
  if (text.empty() || text[0] == '\0') {
    BK_FUZZ_CHECK(!loaded);
    BK_FUZZ_CHECK(std::strcmp(fromString.GetLastError(), "LoadFromString:argument is invalid") ==
                  0);
  }
  CheckLoaded(fromString, loaded);

  // The file is read whole, the string only up to its first zero byte; the XML library turns
  // carriage returns into line feeds when it reads a file but not when it parses a string.
  if (std::memchr(data, 0, size) == nullptr && std::memchr(data, '\r', size) == nullptr) {
    BkXmlDocument fromFile;
    const bool fileLoaded = LoadFile(fromFile, data, size);
    CheckLoaded(fromFile, fileLoaded);
    BK_FUZZ_CHECK(fileLoaded == loaded);
    if (loaded) BK_FUZZ_CHECK(SameTree(fromString.GetRoot(), fromFile.GetRoot()));
  }
  if (!loaded) return 0;

  CheckLookups(fromString.GetRoot());
  CheckPath(fromString);

  // A save declares utf-8 whatever the text was read as, so only a UTF-8 tree can come back.
  if (!TreeIsUtf8(fromString.GetRoot())) {
    (void)Save(fromString);
    return 0;
  }
  BkXmlDocument once;
  const std::string saved = Save(fromString);
  BK_FUZZ_CHECK(once.LoadFromString(saved.c_str()));
  BkXmlDocument twice;
  const std::string savedAgain = Save(once);
  BK_FUZZ_CHECK(twice.LoadFromString(savedAgain.c_str()));
  BK_FUZZ_CHECK(SameTree(once.GetRoot(), twice.GetRoot()));
  BK_FUZZ_CHECK(Save(twice) == savedAgain);
  return 0;
}
