#include "DescriptorLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

rlimit Current() {
  rlimit limit;
  EXPECT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  return limit;
}

// Puts the limits back as they were, whatever the test did to them.
struct RestoreLimit {
  rlimit saved = Current();
  ~RestoreLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
};

}  // namespace

TEST(DescriptorLimitTest, RaisesTheSoftLimitUpToTheHardOne) {
  RestoreLimit restore;
  rlimit lowered = {64, restore.saved.rlim_max};
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &lowered));
  EXPECT_EQ(64u, RaiseDescriptorLimit(32));  // already enough: unchanged
  EXPECT_EQ(64u, Current().rlim_cur);
  EXPECT_EQ(100u, RaiseDescriptorLimit(100));
  EXPECT_EQ(100u, Current().rlim_cur);
}

TEST(DescriptorLimitTest, BeyondTheHardLimitGetsWhatThisProcessMay) {
  RestoreLimit restore;
  const rlim_t hard = restore.saved.rlim_max;
  if (hard == RLIM_INFINITY) GTEST_SKIP() << "no hard limit to pass";
  const unsigned long got = RaiseDescriptorLimit(hard + 1);
  // A privileged process raises the hard limit too; any other stops at it.
  EXPECT_TRUE(got == hard + 1 || got == hard) << got;
  EXPECT_EQ(got, Current().rlim_cur);
}
