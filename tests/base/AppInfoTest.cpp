/*
 * Checks how a program path is normalised and split into directory and name, and how the running
 * program is found. The split cases work on plain strings, with the result struct filled with junk
 * first so that stale bytes show. The last test uses the real process and its current directory,
 * which it changes and puts back.
 */
#include "BkAppInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A ".." removes the piece before it, is dropped at the root, and is kept where a relative path
// has nothing left to remove: "../a/../../b" loses only a and gives "../../b".
TEST(AppInfo, NormalizesDotSegmentsLexically) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/srv/bin/../Zonekeep", "/srv/Zonekeep"},
      {"/srv/./bin/./Zonekeep", "/srv/bin/Zonekeep"},
      {"/srv//bin///Zonekeep", "/srv/bin/Zonekeep"},
      {"/../../srv/Zonekeep", "/srv/Zonekeep"},
      {"/a/b/../../c", "/c"},
      {"../a/../../b", "../../b"},
      {"/srv/bin/", "/srv/bin/"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizePath(c.path), c.normal) << c.path;
  }
}

// The name ends at its first dot, so "zone.test.exe" gives "zone".
TEST(AppInfo, SplitsNameAndDirectory) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"/srv/bin/../Zonekeep.exe", "/srv/", "Zonekeep"},
      {"/srv/zone.test.exe", "/srv/", "zone"},
      {"/srv/Zonekeep", "/srv/", "Zonekeep"},
      {"/Zonekeep", "/", "Zonekeep"},
      {"Zonekeep", "", "Zonekeep"},
  };
  for (const auto& c : cases) {
    BkAppInfo info;
    std::memset(&info, 'x', sizeof(info));
    ASSERT_TRUE(SplitAppPath(c.path, &info)) << c.path;
    EXPECT_STREQ(info.directory, c.directory) << c.path;
    EXPECT_STREQ(info.name, c.name) << c.path;
  }
}

TEST(AppInfo, RefusesAPathThatDoesNotFit) {
  // The whole path is kSize - 1 characters, exactly kSize with its terminator; one more letter is
  // refused below.
  const std::string fits = "/" + std::string(BkAppInfo::kSize - 2, 'd');
  BkAppInfo info;
  ASSERT_TRUE(SplitAppPath(fits, &info));
  EXPECT_STREQ(info.name, fits.c_str() + 1);

  const std::string tooLong = "/" + std::string(BkAppInfo::kSize - 1, 'd');
  std::memset(&info, 'x', sizeof(info));
  EXPECT_FALSE(SplitAppPath(tooLong, &info));
  EXPECT_EQ(info.name[0], '\0');
  EXPECT_EQ(info.directory[0], '\0');
  // This byte was 'x' too, so the refusal clears up to the end of the array.
  EXPECT_EQ(info.directory[BkAppInfo::kSize - 1], '\0');

  // Dot segments are removed before the length is judged.
  EXPECT_TRUE(SplitAppPath("/x/.." + fits, &info));
  EXPECT_STREQ(info.name, fits.c_str() + 1);
}

TEST(AppInfo, FindsTheRunningTestAndEntersItsDirectory) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
  // Starting from "/" lets the check below show that GetAppInfo changed the directory itself.
  ASSERT_EQ(chdir("/"), 0);

  BkAppInfo info;
  ASSERT_TRUE(GetAppInfo("ignored", &info));
  EXPECT_STREQ(info.name, "base_tests");
  const std::string directory = info.directory;
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.front(), '/');
  EXPECT_EQ(directory.back(), '/');

  char now[PATH_MAX];
  ASSERT_NE(getcwd(now, sizeof(now)), nullptr);
  EXPECT_EQ(std::string(now) + "/", directory);
  EXPECT_EQ(access((directory + "base_tests").c_str(), X_OK), 0);

  ASSERT_EQ(chdir(before), 0);
}

}  // namespace
