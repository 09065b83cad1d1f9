/*
 * Finds the running executable through /proc/self/exe, splits its path into directory and name,
 * and makes that directory the current one. GetAppInfo reads the link and hands it to
 * SplitAppPath, which tidies it with NormalizePath first.
 */
#include "BkAppInfo.h"

#include "BkStringTokenizer.h"

#include <unistd.h>

#include <cstring>
#include <vector>

// Works on the text alone, without looking at the file system.
std::string NormalizePath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> pieces;
  SplitString(path, "/", pieces);
  std::vector<std::string> kept;
  for (const std::string& piece : pieces) {
    if (piece == ".") {
      continue;
    }
    if (piece == "..") {
      // A leading .. is kept in a relative path but dropped at the root: a/../../b becomes ../b.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(piece);
      }
      continue;
    }
    kept.push_back(piece);
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) {
      result += '/';
    }
    result += kept[i];
  }
  if (!kept.empty() && path.back() == '/') {
    result += '/';
  }
  return result;
}

bool SplitAppPath(const std::string& path, BkAppInfo* info) {
  // The zero fill also terminates the strings, which are copied below without a terminator.
  std::memset(info, 0, sizeof(*info));
  const std::string canonical = NormalizePath(path);
  if (canonical.size() >= BkAppInfo::kSize) {
    return false;
  }
  const std::string::size_type slash = canonical.rfind('/');
  const std::string::size_type fileStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string file = canonical.substr(fileStart);
  // The name ends at the first dot, the directory keeps its slash: bin/tool.x.y gives bin/ and
  // tool.
  const std::string name = file.substr(0, file.find('.'));
  std::memcpy(info->directory, canonical.data(), fileStart);
  std::memcpy(info->name, name.data(), name.size());
  return true;
}

bool GetAppInfo(const char* /*argv0*/, BkAppInfo* info) {
  std::memset(info, 0, sizeof(*info));
  char path[BkAppInfo::kSize];
  // readlink does not terminate, and a full buffer may mean a cut path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  if (length <= 0 || static_cast<size_t>(length) >= sizeof(path)) {
    return false;
  }
  // The length check above leaves room for this byte.
  path[length] = '\0';
  if (!SplitAppPath(path, info)) {
    return false;
  }
  // Not fatal: whatever is then missing reports its own error when it is opened.
  const int changed = chdir(info->directory);
  (void)changed;
  return true;
}
