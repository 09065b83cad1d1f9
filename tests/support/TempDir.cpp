/*
 * Makes a uniquely named directory with mkdtemp, lists the regular files directly inside it, and
 * deletes the whole tree on destruction.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir(const std::string& prefix, const std::string& parent) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory in " + parent);
  // mkdtemp has written its six characters over the X's in place, so the pattern now holds the
  // real path.
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
