/*
 * Owns a section tree and resolves a dotted path by splitting it and descending with one
 * FirstChild call per piece, which can move the child cursor of the sections it passes.
 */
#include "BkDataDocument.h"

#include "BkStringTokenizer.h"

#include <vector>

void BkDataDocument::SetRoot(BkDataSection* root) {
  // Clearing first would delete the section about to be kept.
  if (root == m_root.get()) {
    return;
  }
  Clear();
  m_root.reset(root);
}

void BkDataDocument::Clear() {
  m_lastError.clear();
  m_root.reset();
}

BkDataSection* BkDataDocument::GetSection(const char* path) {
  if (!m_root || !path) {
    return nullptr;
  }
  std::vector<std::string> pieces;
  SplitString(path, ".", pieces);
  // Without this check a path such as "." would return the root itself.
  if (pieces.empty()) {
    return nullptr;
  }
  BkDataSection* section = m_root.get();
  for (const std::string& piece : pieces) {
    section = section->FirstChild(piece.c_str());
    if (!section) {
      break;
    }
  }
  return section;
}
