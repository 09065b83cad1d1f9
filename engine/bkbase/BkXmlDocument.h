#pragma once

#include "BkDataDocument.h"

#include <cstddef>

class TiXmlDocument;
class TiXmlElement;

// The configuration document in XML. An element becomes a section: its name, the text of its
// first child node when that node is text, its attributes and its child elements, all in document
// order. Comments, declarations and any later text are not carried.
class BkXmlDocument : public BkDataDocument {
public:
  // Files and texts longer than this are refused ("Document too large"); a configuration is a few
  // kilobytes.
  static constexpr std::size_t kMaxTextSize = 1 << 20;

  ~BkXmlDocument() override = default;

  // Loads fail on nesting deeper than 256 elements ("Element nesting too deep") and on memory
  // running out ("Out of memory"), as on any other error.
  bool LoadFromFile(const char* path) override;
  // Writes a declaration (version 1.0, encoding utf-8), then the tree.
  bool SaveToFile(const char* path) override;
  // A null or empty text fails without touching the current tree.
  bool LoadFromString(const char* text) override;
  // Prints with four blanks per level and "\n"; fails, leaving buffer untouched, when the text
  // and its terminator do not fit into size bytes.
  bool SaveToString(char* buffer, unsigned int size) override;
  const char* GetLastError() override { return m_lastError.c_str(); }

  // A new section tree for element and everything below it; null for a null element.
  static BkDataSection* ElementToSection(TiXmlElement* element);
  // Builds the element tree of section below parent, or at the top of document without a parent.
  static void SectionToElement(TiXmlDocument* document, TiXmlElement* parent,
                               BkDataSection* section);

private:
  // Parses the length bytes of text, as the library reads a file when asFile, into the new tree;
  // false with the error text.
  bool Load(const char* text, std::size_t length, bool asFile);
  // Sets the error text of a load that ran out of memory; false.
  bool OutOfMemory();
  // The document to save, declaration first; false with the error text when there is no tree.
  bool BuildForSave(TiXmlDocument& out);
};
