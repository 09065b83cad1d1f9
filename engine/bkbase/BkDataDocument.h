#pragma once

#include "BkDataSection.h"

#include <memory>
#include <string>

// A configuration document: owns the root section and the text of its last error, and finds
// sections by dotted paths below the root. Loading and saving are left to the concrete format.
class BkDataDocument {
public:
  BkDataDocument() = default;
  virtual ~BkDataDocument() = default;

  BkDataDocument(const BkDataDocument&) = delete;
  BkDataDocument& operator=(const BkDataDocument&) = delete;

  virtual bool LoadFromFile(const char* path) = 0;
  virtual bool SaveToFile(const char* path) = 0;
  virtual bool LoadFromString(const char* text) = 0;
  virtual bool SaveToString(char* buffer, unsigned int size) = 0;
  virtual const char* GetLastError() = 0;

  BkDataSection* GetRoot() { return m_root.get(); }
  // Clears the document and takes ownership of root; the current root itself changes nothing.
  void SetRoot(BkDataSection* root);
  // Empties the error text and deletes the whole tree.
  void Clear();
  // The section at a dotted path whose first piece names a child of the root ("acceptor.port");
  // empty pieces are skipped. Null when a step finds nothing or the path has no piece.
  BkDataSection* GetSection(const char* path);

protected:
  std::unique_ptr<BkDataSection> m_root;
  std::string m_lastError;
};
