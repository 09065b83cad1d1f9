#include "BkIONotifier.h"
#include "BkIOReactor.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct CountingNotifier : BkIONotifier {
  explicit CountingNotifier(BkIOReactor* loop) : BkIONotifier(loop) {}
  void OnNotify() override {
    ++calls;
    if (stopLoop) reactor->Stop(0);
  }
  BkIOReactor* reactor = nullptr;
  bool stopLoop = false;
  int calls = 0;
};

struct NotifierFixture : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(reactor.Initialize()); }
  BkIOReactor reactor;
  CountingNotifier n{&reactor};
};

TEST_F(NotifierFixture, InitializeAndReleaseCycle) {
  EXPECT_FALSE(n.Notify());
  ASSERT_TRUE(n.Initialize());
  EXPECT_FALSE(n.Initialize());
  n.Release();
  EXPECT_FALSE(n.Notify());
  ASSERT_TRUE(n.Initialize());
  EXPECT_TRUE(n.Notify());
  EXPECT_TRUE(reactor.Dispatch(true));
  EXPECT_EQ(n.calls, 1);
}

TEST_F(NotifierFixture, PairIsCloseOnExec) {
  std::vector<int> before = SocketDescriptorsBeyond({});
  ASSERT_TRUE(n.Initialize());
  std::vector<int> pair = SocketDescriptorsBeyond(before);
  ASSERT_EQ(pair.size(), 2u);
  for (int fd : pair) EXPECT_TRUE(IsCloseOnExec(fd)) << fd;
}

TEST_F(NotifierFixture, BytesWaitingTogetherGiveOneCall) {
  ASSERT_TRUE(n.Initialize());
  std::thread other([&] {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(n.Notify());
  });
  other.join();
  EXPECT_TRUE(reactor.Dispatch(true));
  EXPECT_EQ(n.calls, 1);
}

TEST_F(NotifierFixture, NotifyOnTheLoopThreadRunsLater) {
  ASSERT_TRUE(n.Initialize());
  ASSERT_TRUE(n.Notify());
  EXPECT_EQ(n.calls, 0);
  EXPECT_TRUE(reactor.Dispatch(true));
  EXPECT_EQ(n.calls, 1);
}

TEST_F(NotifierFixture, WakesAWaitingLoopFromAnotherThread) {
  n.reactor = &reactor;
  n.stopLoop = true;
  ASSERT_TRUE(n.Initialize());
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    n.Notify();
  });
  EXPECT_TRUE(reactor.Dispatch(false));
  other.join();
  EXPECT_EQ(n.calls, 1);
}

}  // namespace
