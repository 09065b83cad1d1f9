/*
 * Checks the section tree and the document that owns it, apart from any file format. The tests
 * build small trees by hand and look at search by name, the cursor that the first, next and last
 * calls share inside a section, attributes, typed reading of values and dotted paths. Children and
 * roots are handed over as raw pointers, so ownership is made visible by sections that count their
 * own destruction.
 */
#include "BkDataDocument.h"
#include "BkDataSection.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// Both types delete what they hold through raw pointers, so a copy would delete the same sections
// twice. The build fails here if copying becomes possible.
static_assert(!std::is_copy_constructible_v<BkDataSection>);
static_assert(!std::is_copy_assignable_v<BkDataSection>);
static_assert(!std::is_copy_constructible_v<BkDataDocument>);
static_assert(!std::is_copy_assignable_v<BkDataDocument>);

// Counts its own destruction, so ownership can be seen.
class CountedSection : public BkDataSection {
public:
  CountedSection(const char* name, int* deleted) : BkDataSection(name), m_deleted(deleted) {}
  ~CountedSection() override { ++*m_deleted; }

private:
  int* m_deleted;
};

// A document with nothing to load: only the tree and path handling are under test here.
class TreeDocument : public BkDataDocument {
public:
  bool LoadFromFile(const char*) override { return false; }
  bool SaveToFile(const char*) override { return false; }
  bool LoadFromString(const char*) override { return false; }
  bool SaveToString(char*, unsigned int) override { return false; }
  const char* GetLastError() override { return m_lastError.c_str(); }
  // Plants an error text, so that a test can see which document calls clear it and which leave it.
  void SetError(const char* text) { m_lastError = text; }
};

// The child passes into the ownership of parent, so the returned pointer is good only while parent
// still holds it.
BkDataSection* AddNamed(BkDataSection& parent, const char* name, const char* value = "") {
  BkDataSection* child = new BkDataSection(name);
  child->SetValue(value);
  parent.AddChild(child);
  return child;
}

// The repeated name tells a search by name apart from a plain step to the next child. The three
// pointers serve for identity checks only; section owns what they point to.
struct ChildrenABA : ::testing::Test {
  ChildrenABA() : section("s") {
    a0 = AddNamed(section, "a");
    b1 = AddNamed(section, "b");
    a2 = AddNamed(section, "a");
  }
  BkDataSection section;
  BkDataSection* a0;
  BkDataSection* b1;
  BkDataSection* a2;
};

// The cursor runs from index 0 to 2 and stays at 2 on the miss. LastChild moves it as well: after
// LastChild("b") it is at 1, so the nameless step that follows gives index 2.
TEST_F(ChildrenABA, WalksChildrenOfOneName) {
  EXPECT_EQ(section.FirstChild("a"), a0);
  EXPECT_EQ(section.NextChild("a"), a2);
  EXPECT_EQ(section.NextChild("a"), nullptr);
  EXPECT_EQ(section.LastChild("a"), a2);
  EXPECT_EQ(section.NextChild(""), nullptr);
  EXPECT_EQ(section.LastChild("b"), b1);
  EXPECT_EQ(section.NextChild(nullptr), a2);
}

// A new section's cursor is already at 0, so the first NextChild gives index 1, not 0. FirstChild
// goes back to 0 even when it finds nothing, which is why b1 comes up a second time. A missed
// NextChild leaves the cursor at 1, so the step after it reaches a2.
TEST_F(ChildrenABA, CursorStartsAtZeroAndStaysAfterAMiss) {
  EXPECT_EQ(section.NextChild(""), b1);
  EXPECT_EQ(section.FirstChild("x"), nullptr);
  EXPECT_EQ(section.NextChild(""), b1);
  EXPECT_EQ(section.NextChild("x"), nullptr);
  EXPECT_EQ(section.NextChild(""), a2);
  EXPECT_EQ(section.LastChild("x"), nullptr);
  EXPECT_EQ(section.NextChild(""), nullptr);
}

// A null name matches every child just as an empty one does, and names are compared with case, so
// "A" finds nothing.
TEST_F(ChildrenABA, EmptyNameVisitsEveryChildInOrder) {
  std::string names;
  for (BkDataSection* c = section.FirstChild(""); c; c = section.NextChild("")) {
    names += c->GetName();
  }
  EXPECT_EQ(names, "aba");
  EXPECT_EQ(section.FirstChild(nullptr), a0);
  EXPECT_EQ(section.LastChild(nullptr), a2);
  EXPECT_EQ(section.FirstChild("A"), nullptr);
}

TEST(DataSection, ChildlessSectionFindsNothing) {
  BkDataSection section(nullptr);
  EXPECT_STREQ(section.GetName(), "");
  EXPECT_EQ(section.FirstChild(""), nullptr);
  EXPECT_EQ(section.NextChild(""), nullptr);
  EXPECT_EQ(section.LastChild(""), nullptr);
}

TEST(DataSection, AttributesKeepOrderAndOneEntryPerName) {
  BkDataSection section("default");
  section.SetAttribute("level", "info");
  section.SetAttribute("dir", nullptr);
  // Setting a name again replaces the value in place: "level" keeps index 0 and the count stays 2.
  section.SetAttribute("level", "debug");
  ASSERT_EQ(section.GetAttributeCount(), 2u);
  EXPECT_EQ(section.GetAttributeAt(0)->name, "level");
  EXPECT_EQ(section.GetAttributeAt(0)->value, "debug");
  EXPECT_EQ(section.GetAttributeAt(1)->name, "dir");
  EXPECT_EQ(section.GetAttributeAt(2), nullptr);
  EXPECT_STREQ(section.GetAttribute("level", "x"), "debug");
  // An attribute set from null exists with an empty value, so the fallback is not used.
  EXPECT_STREQ(section.GetAttribute("dir", "x"), "");
  const char* fallback = "info";
  // This compares addresses: the fallback pointer itself comes back, which also lets a caller pass
  // null to detect a missing attribute.
  EXPECT_EQ(section.GetAttribute("Level", fallback), fallback);
  EXPECT_EQ(section.GetAttribute("Level", nullptr), nullptr);

  section.RemoveAttribute("level");
  EXPECT_EQ(section.GetAttributeCount(), 1u);
  EXPECT_EQ(section.GetAttributeAt(0)->name, "dir");
  section.RemoveAttribute("missing");
  section.ClearAttributes();
  EXPECT_EQ(section.GetAttributeCount(), 0u);
}

TEST(DataSection, NullTextsBecomeEmpty) {
  BkDataSection section("a");
  section.SetValue("v");
  section.SetValue(nullptr);
  section.SetName(nullptr);
  EXPECT_STREQ(section.GetValue(), "");
  EXPECT_STREQ(section.GetName(), "");
}

// The same pointer is in the list twice. Both entries must go but the object may be deleted once
// only; an entry left behind would dangle and be deleted again by the section's destructor.
TEST(DataSection, RemoveChildDeletesOnlyItsOwnChildOnce) {
  int deleted = 0;
  BkDataSection section("s");
  CountedSection* twice = new CountedSection("c", &deleted);
  section.AddChild(twice);
  AddNamed(section, "other");
  section.AddChild(twice);
  section.RemoveChild(twice, true);
  EXPECT_EQ(deleted, 1);
  ASSERT_EQ(section.GetChildCount(), 1u);
  EXPECT_STREQ(section.FirstChild("")->GetName(), "other");

  // This section lives on the stack and was never added, so RemoveChild must ignore it even with
  // deletion asked for.
  CountedSection stranger("x", &deleted);
  section.RemoveChild(&stranger, true);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(section.GetChildCount(), 1u);
}

TEST(DataSection, ClearChildrenDeletesOnlyWhenAsked) {
  int deleted = 0;
  // This one is on the stack, so it has to leave the section by ClearChildren(false) before
  // anything deletes children. It is destroyed after the last check, so the final 4 are a, b, b1
  // and c; b takes b1 with it. The counter is declared first because it must outlive this object.
  CountedSection kept("kept", &deleted);
  {
    BkDataSection section("s");
    section.AddChild(&kept);
    section.ClearChildren(false);
    EXPECT_EQ(section.GetChildCount(), 0u);
    EXPECT_EQ(deleted, 0);
    section.AddChild(new CountedSection("a", &deleted));
    CountedSection* b = new CountedSection("b", &deleted);
    b->AddChild(new CountedSection("b1", &deleted));
    section.AddChild(b);
    section.ClearChildren(true);
    EXPECT_EQ(deleted, 3);
    section.AddChild(new CountedSection("c", &deleted));
  }
  // The destructor deletes what is still owned.
  EXPECT_EQ(deleted, 4);
}

// Leading blanks are skipped and reading stops at the first character that does not fit, so
// "50001abc" gives 50001. Negative and too large numbers give the default instead of wrapping:
// "-1" does not become 65535, nor "70000" 4464.
TEST(DataSection, GetValueReadsByExtractionWithDefaults) {
  const struct {
    const char* text;
    unsigned short expected;
  } cases[] = {
      {"", 60000},    {" 50001", 50001}, {"50001abc", 50001}, {"abc", 60000}, {"-1", 60000},
      {" -5", 60000}, {"70000", 60000},  {"65535", 65535},    {"+7", 7},      {"0", 0},
  };
  for (const auto& c : cases) {
    BkDataSection section("port");
    section.SetValue(c.text);
    EXPECT_EQ(section.GetValue<unsigned short>(60000), c.expected) << "'" << c.text << "'";
  }
  BkDataSection section("v");
  section.SetValue("-12 rest");
  EXPECT_EQ(section.GetValue<int>(3), -12);
  section.SetValue("2.5");
  EXPECT_EQ(section.GetValue<double>(1.0), 2.5);
  section.SetValue("  word tail");
  EXPECT_EQ(section.GetValue<std::string>("d"), "word");
}

// <config><acceptor><ip>0.0.0.0</ip><port>50001</port></acceptor><acceptor/></config>
struct AcceptorDocument : ::testing::Test {
  // The second acceptor is empty, so a path search that entered it would find no port. The
  // document owns the whole tree, and port points into it.
  AcceptorDocument() {
    BkDataSection* root = new BkDataSection("config");
    BkDataSection* acceptor = AddNamed(*root, "acceptor");
    AddNamed(*acceptor, "ip", "0.0.0.0");
    port = AddNamed(*acceptor, "port", "50001");
    AddNamed(*root, "acceptor");
    AddNamed(*root, "config");
    document.SetRoot(root);
  }
  TreeDocument document;
  BkDataSection* port;
};

TEST_F(AcceptorDocument, FindsSectionsByDottedPathBelowTheRoot) {
  EXPECT_EQ(document.GetSection("acceptor.port"), port);
  EXPECT_EQ(port->GetValue<unsigned short>(60000), 50001);
  // Empty pieces are passed over, so doubled, leading and trailing dots change nothing.
  EXPECT_EQ(document.GetSection("acceptor..port"), port);
  EXPECT_EQ(document.GetSection(".acceptor.port."), port);
  EXPECT_STREQ(document.GetSection("acceptor.ip")->GetValue(), "0.0.0.0");
  EXPECT_EQ(document.GetSection("acceptor.host"), nullptr);
  EXPECT_EQ(document.GetSection("port"), nullptr);
  // The root's own name only finds a child that bears it.
  EXPECT_EQ(document.GetSection("config"), document.GetRoot()->LastChild(""));
  // The search begins among the root's children, and the child called config has none of its own.
  EXPECT_EQ(document.GetSection("config.acceptor"), nullptr);
}

TEST_F(AcceptorDocument, PathWithoutPiecesFindsNothing) {
  EXPECT_EQ(document.GetSection(""), nullptr);
  EXPECT_EQ(document.GetSection("..."), nullptr);
  EXPECT_EQ(document.GetSection(nullptr), nullptr);
}

TEST(DataDocument, RootOwnershipAndClear) {
  int deleted = 0;
  TreeDocument document;
  EXPECT_EQ(document.GetRoot(), nullptr);
  EXPECT_EQ(document.GetSection("a"), nullptr);

  CountedSection* first = new CountedSection("first", &deleted);
  document.SetRoot(first);
  document.SetError("old");
  // Setting the root that is already there must do nothing: deleting the old root first would
  // leave the document with a freed one. The error text stays as well, while a different root
  // below deletes the old one and clears the text.
  document.SetRoot(first);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(document.GetRoot(), first);
  EXPECT_STREQ(document.GetLastError(), "old");

  document.SetRoot(new CountedSection("second", &deleted));
  EXPECT_EQ(deleted, 1);
  EXPECT_STREQ(document.GetLastError(), "");

  document.SetError("again");
  document.Clear();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(document.GetRoot(), nullptr);
  EXPECT_STREQ(document.GetLastError(), "");
}

}  // namespace
