#pragma once

#include <string>
#include <vector>

// A fresh directory, removed with everything in it at scope end.
class TempDir {
public:
  // Named `prefix` and six characters that make it unique, in `parent`; throws when it cannot be
  // made.
  explicit TempDir(const std::string& prefix = "bktest-", const std::string& parent = "/tmp");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // The names of the regular files in it, sorted.
  std::vector<std::string> Files() const;

private:
  std::string m_path;
};
