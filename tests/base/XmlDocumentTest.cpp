/*
 * Checks the XML document in both directions: a string or file into a section tree, and the tree
 * back into a file or buffer. A small logger config is the common sample, with its saved form as
 * the expected output. Error texts are checked along with results, since a successful load or save
 * leaves the text empty and some failures do so too. The later tests press on the limits: nesting
 * depth, text size, the caller's stack and the memory available.
 */
#include "BkOwnStack.h"
#include "BkXmlDocument.h"
#include "TextFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kLoggerConfig[] =
    "<config id=\"5\"><logger><default level=\"debug\"><console/></default></logger></config>";

// Saving puts a declaration first and indents by four blanks a level. The console element is
// written as a pair of tags, not as <console/>, because a section without value and children is
// given an empty text node.
const char kLoggerConfigSaved[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<config id=\"5\">\n"
    "    <logger>\n"
    "        <default level=\"debug\">\n"
    "            <console></console>\n"
    "        </default>\n"
    "    </logger>\n"
    "</config>\n";

// A file in the test's own temporary folder, removed again at the end.
class TempFile {
public:
  explicit TempFile(const std::string& text = "") {
    char pattern[] = "/tmp/bkxmlXXXXXX";
    // mkstemp writes the name it chose into pattern, so the path can be copied only after this
    // call.
    const int fd = mkstemp(pattern);
    m_path = pattern;
    if (fd >= 0) {
      if (!text.empty() && write(fd, text.data(), text.size()) < 0) {
        m_path.clear();
      }
      close(fd);
    }
  }
  ~TempFile() { std::remove(m_path.c_str()); }
  // With two objects for one path, the first to be destroyed would remove the file under the
  // other.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* Path() const { return m_path.c_str(); }

private:
  std::string m_path;
};

// A failed ASSERT leaves only this helper and the calling test goes on. The assertions are here to
// keep the lines after them from using a null pointer.
void ExpectLoggerTree(BkXmlDocument& document) {
  BkDataSection* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "config");
  ASSERT_EQ(root->GetAttributeCount(), 1u);
  EXPECT_STREQ(root->GetAttribute("id", nullptr), "5");
  ASSERT_EQ(root->GetChildCount(), 1u);
  BkDataSection* def = document.GetSection("logger.default");
  ASSERT_NE(def, nullptr);
  EXPECT_STREQ(def->GetAttribute("level", nullptr), "debug");
  ASSERT_EQ(def->GetChildCount(), 1u);
  BkDataSection* console = document.GetSection("logger.default.console");
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->GetChildCount(), 0u);
  for (BkDataSection* s : {root, root->FirstChild(""), def, console}) {
    EXPECT_STREQ(s->GetValue(), "") << s->GetName();
  }
}

TEST(XmlDocument, LoadsElementsAttributesAndChildren) {
  BkXmlDocument fromString;
  ASSERT_TRUE(fromString.LoadFromString(kLoggerConfig));
  EXPECT_STREQ(fromString.GetLastError(), "");
  ExpectLoggerTree(fromString);

  TempFile file(kLoggerConfig);
  BkXmlDocument fromFile;
  ASSERT_TRUE(fromFile.LoadFromFile(file.Path())) << fromFile.GetLastError();
  ExpectLoggerTree(fromFile);
}

// Only the very first child node can supply the value. In <c> that is an element and in <d> a
// comment, so both read as empty although text follows, and "later" in <a> is dropped. CDATA
// counts as text, and entities arrive decoded.
TEST(XmlDocument, ValueIsTheFirstChildWhenItIsText) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(
      "<r><a>first<b>inner</b>later</a><c><b/>text</c><d><!-- note -->text</d>"
      "<e><![CDATA[x<y]]></e><f>a &amp; b</f><acceptor><port> 50001 </port></acceptor></r>"));
  BkDataSection* a = document.GetSection("a");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->GetValue(), "first");
  ASSERT_EQ(a->GetChildCount(), 1u);
  EXPECT_STREQ(document.GetSection("a.b")->GetValue(), "inner");
  EXPECT_STREQ(document.GetSection("c")->GetValue(), "");
  EXPECT_STREQ(document.GetSection("d")->GetValue(), "");
  EXPECT_EQ(document.GetSection("d")->GetChildCount(), 0u);
  EXPECT_STREQ(document.GetSection("e")->GetValue(), "x<y");
  EXPECT_STREQ(document.GetSection("f")->GetValue(), "a & b");
  // The extraction skips the leading blank and stops at the trailing one, so the blanks around the
  // number do no harm.
  EXPECT_EQ(document.GetSection("acceptor.port")->GetValue<unsigned short>(60000), 50001);
}

TEST(XmlDocument, SavesDeclarationThenTreeToFileAndString) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(kLoggerConfig));

  TempFile file;
  ASSERT_TRUE(document.SaveToFile(file.Path()));
  EXPECT_STREQ(document.GetLastError(), "");
  EXPECT_EQ(ReadFile(file.Path()), kLoggerConfigSaved);

  char buffer[512];
  ASSERT_TRUE(document.SaveToString(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, kLoggerConfigSaved);

  // The declaration that saving adds must not turn up as a section when the text is read again.
  BkXmlDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFromFile(file.Path()));
  ExpectLoggerTree(reloaded);
}

// The acceptor has a value and a child at once. The value has to be written ahead of the child,
// because loading takes it from the first node only. The attribute holds the characters that need
// escaping.
TEST(XmlDocument, SavedValuesComeBackThroughARoundTrip) {
  BkDataSection* root = new BkDataSection("config");
  BkDataSection* parent = new BkDataSection("acceptor");
  parent->SetValue("head");
  BkDataSection* port = new BkDataSection("port");
  port->SetValue("50001");
  port->SetAttribute("note", "a<b & \"c\"");
  parent->AddChild(port);
  root->AddChild(parent);
  BkXmlDocument document;
  // The document now owns root and, through it, parent and port.
  document.SetRoot(root);

  std::vector<char> buffer(1024);
  ASSERT_TRUE(document.SaveToString(buffer.data(), static_cast<unsigned>(buffer.size())));
  BkXmlDocument reloaded;
  ASSERT_TRUE(reloaded.LoadFromString(buffer.data())) << reloaded.GetLastError();
  EXPECT_STREQ(reloaded.GetSection("acceptor")->GetValue(), "head");
  EXPECT_STREQ(reloaded.GetSection("acceptor.port")->GetValue(), "50001");
  EXPECT_STREQ(reloaded.GetSection("acceptor.port")->GetAttribute("note", ""), "a<b & \"c\"");
}

TEST(XmlDocument, SaveToStringNeedsRoomForTheTerminator) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(kLoggerConfig));
  // sizeof counts the terminator of the literal, so this is the length of the text alone; a buffer
  // of that size is one byte short.
  const unsigned length = sizeof(kLoggerConfigSaved) - 1;
  std::vector<char> buffer(length + 1, 'x');

  EXPECT_FALSE(document.SaveToString(buffer.data(), length));
  EXPECT_STREQ(document.GetLastError(), "SaveToString:buffer size is too small");
  // A refused save writes nothing, not even the part of the text that would fit.
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(length + 1, 'x'));

  ASSERT_TRUE(document.SaveToString(buffer.data(), length + 1));
  EXPECT_STREQ(document.GetLastError(), "");
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(std::string(buffer.data()), kLoggerConfigSaved);
}

// The document has no root in any of these cases. SaveToString still reports a null buffer or a
// size of 0 as an invalid argument, so arguments are judged before the state. One document serves
// all cases, so each error text has to replace the one before.
TEST(XmlDocument, ArgumentAndStateErrors) {
  BkXmlDocument document;
  char buffer[64];
  const struct {
    // Lambdas without captures convert to this plain function pointer, which lets different calls
    // share one table.
    bool (*call)(BkXmlDocument&, char*);
    const char* error;
  } cases[] = {
      {[](BkXmlDocument& d, char*) { return d.LoadFromString(nullptr); },
       "LoadFromString:argument is invalid"},
      {[](BkXmlDocument& d, char*) { return d.LoadFromString(""); },
       "LoadFromString:argument is invalid"},
      {[](BkXmlDocument& d, char* b) { return d.SaveToString(b, 64); },
       "BkXmlDocument is not initialized."},
      {[](BkXmlDocument& d, char*) { return d.SaveToString(nullptr, 64); },
       "SaveToString:argument is invalid"},
      {[](BkXmlDocument& d, char* b) { return d.SaveToString(b, 0); },
       "SaveToString:argument is invalid"},
      {[](BkXmlDocument& d, char*) { return d.SaveToFile("/tmp/bk-never-written.xml"); },
       "BkXmlDocument is not initialized."},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call(document, buffer)) << c.error;
    EXPECT_STREQ(document.GetLastError(), c.error);
  }
  // The missing root must be noticed before the file is opened, or an empty file would be left
  // behind.
  EXPECT_EQ(access("/tmp/bk-never-written.xml", F_OK), -1);
}

// An empty argument is refused before the old tree is dropped, unlike a text that is read and
// found to be broken.
TEST(XmlDocument, InvalidStringArgumentKeepsTheTree) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(kLoggerConfig));
  EXPECT_FALSE(document.LoadFromString(""));
  ExpectLoggerTree(document);
}

// Each case first loads a good tree, so the null root afterwards is the work of the failed load.
// The file with only a comment is not malformed but has no root element, so that load fails with
// an empty error text.
TEST(XmlDocument, FailedLoadsEmptyTheDocument) {
  TempFile broken("<config><logger></config>");
  TempFile commentOnly("<!-- nothing -->");
  TempFile emptyFile;
  const std::string missing = std::string(broken.Path()) + ".missing";
  // A FIFO without a writer would block a plain open for reading.
  const std::string fifo = std::string(broken.Path()) + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* path;
    bool expectText;
  } cases[] = {
      {missing.c_str(), true}, {"/tmp", true},           {nullptr, true},
      {broken.Path(), true},   {emptyFile.Path(), true}, {commentOnly.Path(), false},
      {fifo.c_str(), true},
  };
  for (const auto& c : cases) {
    BkXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(kLoggerConfig));
    EXPECT_FALSE(document.LoadFromFile(c.path)) << (c.path ? c.path : "null");
    EXPECT_EQ(document.GetRoot(), nullptr);
    EXPECT_EQ(document.GetSection("logger"), nullptr);
    EXPECT_EQ(*document.GetLastError() != '\0', c.expectText) << document.GetLastError();
  }
  std::remove(fifo.c_str());
  BkXmlDocument document;
  EXPECT_FALSE(document.LoadFromFile(missing.c_str()));
  EXPECT_STREQ(document.GetLastError(), "Failed to open file");

  EXPECT_FALSE(document.LoadFromString("<a><b></a>"));
  EXPECT_NE(std::string(document.GetLastError()), "");
  EXPECT_EQ(document.GetRoot(), nullptr);
  EXPECT_FALSE(document.LoadFromString("<!-- no element -->"));
  EXPECT_STREQ(document.GetLastError(), "");
}

TEST(XmlDocument, SaveToFileReportsOpenAndWriteFailures) {
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(kLoggerConfig));
  EXPECT_FALSE(document.SaveToFile("/nonexistent-dir/out.xml"));
  // A file that cannot be opened fails the save without an error text, so only the return value
  // tells the caller.
  EXPECT_STREQ(document.GetLastError(), "");
  EXPECT_FALSE(document.SaveToFile(nullptr));
  // Writes to /dev/full fail only when the stream is flushed.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(document.SaveToFile("/dev/full"));
  }
}

// Calls the two conversions directly. With a null parent the new element goes into the document
// itself; with a parent it goes there instead, which is why the document's root is still the first
// element at the end.
TEST(XmlDocument, ConvertsBetweenElementsAndSections) {
  EXPECT_EQ(BkXmlDocument::ElementToSection(nullptr), nullptr);

  BkDataSection leaf("leaf");
  TiXmlDocument document;
  BkXmlDocument::SectionToElement(&document, nullptr, &leaf);
  TiXmlElement* element = document.RootElement();
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->FirstChild(), nullptr);
  // A section with neither value nor children still gets a text node.
  ASSERT_NE(element->FirstChild()->ToText(), nullptr);

  BkDataSection parent("parent");
  parent.AddChild(new BkDataSection("child"));
  TiXmlElement holder("holder");
  BkXmlDocument::SectionToElement(&document, &holder, &parent);
  TiXmlElement* made = holder.FirstChildElement("parent");
  ASSERT_NE(made, nullptr);
  // A section with children and no value carries no text node.
  ASSERT_NE(made->FirstChild(), nullptr);
  EXPECT_EQ(made->FirstChild()->ToText(), nullptr);
  EXPECT_EQ(document.RootElement(), element);
}

}  // namespace

namespace {

// All opening pieces come first and all closing ones after them: depth 2 with <a> gives
// <a><a></a></a>. With one of the two left empty, the other is simply repeated in a row.
std::string Nested(const std::string& open, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Loading text, from a string and from a file, fails for its nesting and empties the document.
void ExpectTooDeep(const std::string& text) {
  TempFile file(text);
  for (bool fromFile : {false, true}) {
    BkXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(kLoggerConfig));
    EXPECT_FALSE(fromFile ? document.LoadFromFile(file.Path())
                          : document.LoadFromString(text.c_str()))
        << fromFile;
    EXPECT_EQ(document.GetRoot(), nullptr) << fromFile;
    EXPECT_STREQ(document.GetLastError(), "Element nesting too deep") << fromFile;
  }
}

}  // namespace

// The parser and the tree conversions recurse once per level: a hostile file must not exhaust
// the stack.
TEST(XmlDocument, RefusesNestingDeepEnoughToExhaustTheStack) {
  const std::string tooDeep = Nested("<a>", "</a>", 80000);
  ExpectTooDeep(tooDeep);
  // Closing tags before the root element are passed over by the parser, so they must not let
  // the nesting count fall below zero.
  ExpectTooDeep(Nested("", "</a>", 80000) + tooDeep);
}

TEST(XmlDocument, NestingCountIgnoresMarkupThatOpensNoElement) {
  // Self-closed elements, comments, CDATA, declarations and quoted '>' or '/>' open nothing.
  const std::string flat = "<?xml version=\"1.0\"?><r>" +
                           Nested("<e/><!-- <a> --><![CDATA[<b>]]><c x=\"/>\" y='>'/>", "", 5000) +
                           "</r>";
  // 256 levels are accepted and 257 refused. The quoted '>' in each tag must not be taken for the
  // end of the tag.
  const std::string deepest = Nested("<a x=\"1>\">", "</a>", 256);
  const std::string deeper = Nested("<a x=\"1>\">", "</a>", 257);
  BkXmlDocument document;
  EXPECT_TRUE(document.LoadFromString(flat.c_str())) << document.GetLastError();
  // Each of the 5000 repeats adds the elements e and c; the comment and the CDATA add no section.
  EXPECT_EQ(document.GetRoot()->GetChildCount(), 10000u);
  EXPECT_TRUE(document.LoadFromString(deepest.c_str())) << document.GetLastError();
  EXPECT_FALSE(document.LoadFromString(deeper.c_str()));
  EXPECT_STREQ(document.GetLastError(), "Element nesting too deep");
}

namespace {

// A declaration's quoted value may hold '>' and what looks like an end tag; the parser reads the
// value whole, so each piece opens one more level than a quick look at the markup sees.
const char kHiddenLevel[] = "<a><?xml version=\"></a>\"?>";

}  // namespace

TEST(XmlDocument, NestingIsMeasuredAsTheParserReadsTheMarkup) {
  // Each piece opens one level and then shows "</a>" inside quotes. A count that took this for an
  // end tag would fall back after every piece and let the 257 levels through.
  const std::string deepest = Nested(kHiddenLevel, "</a>", 256);
  const std::string deeper = Nested(kHiddenLevel, "</a>", 257);
  BkXmlDocument document;
  ASSERT_TRUE(document.LoadFromString(deepest.c_str())) << document.GetLastError();
  BkDataSection* section = document.GetRoot();
  // Walks down the single children from level 1 to level 256, which must be the leaf. This shows
  // that the parser really made a level of every piece.
  for (int level = 1; level < 256; ++level) {
    ASSERT_EQ(section->GetChildCount(), 1u) << level;
    section = section->FirstChild("");
  }
  EXPECT_EQ(section->GetChildCount(), 0u);
  ExpectTooDeep(deeper);
}

// The parser does not recurse on the caller's stack, so a caller with little of it loads safely
// whatever the markup makes of the nesting.
TEST(XmlDocument, DeepMarkupCannotExhaustTheCallersStack) {
  const std::string deep = Nested(kHiddenLevel, "</a>", 5000);
  TempFile file(deep);
  // Both start as true, so a load that did not run fails the checks below. The text and the file
  // are made beforehand and the results checked afterwards, which leaves the small stack to the
  // two loads.
  bool loaded[2] = {true, true};
  std::string errors[2];
  ASSERT_TRUE(BkRunOnOwnStack(256 * 1024, [&] {
    BkXmlDocument document;
    loaded[0] = document.LoadFromString(deep.c_str());
    errors[0] = document.GetLastError();
    loaded[1] = document.LoadFromFile(file.Path());
    errors[1] = document.GetLastError();
  }));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(loaded[i]) << i;
    EXPECT_EQ(errors[i], "Element nesting too deep") << i;
  }
}

TEST(XmlDocument, RefusesTextsAndFilesAboveTheSizeLimit) {
  const std::size_t most = BkXmlDocument::kMaxTextSize;
  for (const std::size_t size : {most, most + 1}) {
    // The two tags take 8 + 9 = 17 characters, so the blanks bring the text to exactly size.
    const std::string text = "<config>" + std::string(size - 17, ' ') + "</config>";
    ASSERT_EQ(text.size(), size);
    TempFile file(text);
    BkXmlDocument fromString;
    BkXmlDocument fromFile;
    const bool loaded[2] = {fromString.LoadFromString(text.c_str()),
                            fromFile.LoadFromFile(file.Path())};
    for (BkXmlDocument* document : {&fromString, &fromFile}) {
      const bool fits = size <= most;
      // The comparison gives 0 for fromString and 1 for fromFile, which is the index of that
      // document's result.
      EXPECT_EQ(loaded[document == &fromFile], fits) << size;
      EXPECT_EQ(document->GetRoot() != nullptr, fits) << size;
      EXPECT_STREQ(document->GetLastError(), fits ? "" : "Document too large") << size;
    }
  }
}

namespace {

// The address space this process has mapped, from /proc.
std::size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The line gives the size in units of 1024 bytes. stoul skips the padding after the 7
    // characters of the label and stops at the unit behind the digits.
    if (line.compare(0, 7, "VmSize:") == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

}  // namespace

// Loads that run out of memory at whatever point fail the load; none ends the process.
TEST(XmlDocument, RunningOutOfMemoryFailsTheLoad) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the test leaves";
#endif
  // The loop stops within 32 characters of the limit. The last element adds 14 and the end tag 4,
  // so the text stays below the limit and the load is not refused for its size.
  std::string text = "<r>";
  while (text.size() < BkXmlDocument::kMaxTextSize - 32) text += "<e a=\"1\">x</e>";
  text += "</r>";
  // Room from none at all to plenty, so that memory runs out at every stage of a load on the way.
  int outcomes[3] = {};  // out of memory, loaded, other error
  for (std::size_t room = 0; room <= 448; room += 32) {
    // Empties the output buffers, so that the child does not start with a copy of text still
    // waiting to be written.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it would otherwise bind the test program for the rest of
    // its run. The child leaves by _exit, which skips the exit handlers it inherited from the
    // parent.
    if (child == 0) {
      // RLIMIT_AS counts the whole address space, so the room, turned from MiB into bytes by the
      // shift, is added to what is mapped already.
      const rlimit limit = {MappedBytes() + (room << 20), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      BkXmlDocument document;
      const bool loaded = document.LoadFromString(text.c_str());
      // The exit status carries the outcome: 0 for out of memory, 1 for loaded, 2 for any other
      // error, and 3 above if the limit could not be set. The parent accepts only 0 and 1 and uses
      // them as the index into outcomes.
      _exit(loaded ? 1 : std::strcmp(document.GetLastError(), "Out of memory") == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal, as after an exception that nobody catches, fails here.
    ASSERT_TRUE(WIFEXITED(status))
        << room << " MiB of room: " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    ASSERT_LT(WEXITSTATUS(status), 2) << room << " MiB of room";
    ++outcomes[WEXITSTATUS(status)];
  }
  // Both outcomes have to occur, otherwise the range of room did not cross the point where the
  // load begins to fit.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
}
