#pragma once

#include <string>

// The running program's identity: the executable's file name up to its first '.' (the whole
// file name when it has none) and its directory with the trailing '/'.
struct BkAppInfo {
  static const unsigned kSize = 260;
  char name[kSize];
  char directory[kSize];
};

// Fills info from the executable's path and makes its directory the current directory. argv0 is
// not used: the path comes from the system. False, with info zeroed and the current directory
// unchanged, when the path cannot be read or does not fit into the arrays.
bool GetAppInfo(const char* argv0, BkAppInfo* info);

// Removes "." and ".." segments and repeated '/' from path, lexically; ".." at the root stays at
// the root, leading ".." of a relative path are kept.
std::string NormalizePath(const std::string& path);

// Zero-fills info, then takes name and directory from path after normalising it. False, with info
// zeroed, when the normalised path does not fit into the arrays.
bool SplitAppPath(const std::string& path, BkAppInfo* info);
