#include "BkEvent.h"
#include "BkIOReactor.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace {

// Counts what its events report; its timer stops the loop.
struct Holder {
  explicit Holder(BkIOReactor* loop)
      : reactor(loop),
        timer(loop, loop->NewTimer(nullptr, nullptr)),
        readable(loop, loop->NewEvent(0, 0, nullptr, nullptr)) {}

  void OnTimer() {
    ++timerCalls;
    reactor->Stop(0);
  }
  void OnReadable(short what) {
    char byte;
    if (read(readFd, &byte, 1) == 1) ++readCalls;
    lastWhat = what;
  }

  BkIOReactor* reactor;
  BkEvent timer;
  BkEvent readable;
  int readFd = -1;
  int timerCalls = 0;
  int readCalls = 0;
  short lastWhat = 0;
};

TEST(Event, CallsTheMemberItIsBoundTo) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  LoopbackPair pair;
  Holder holder(&reactor);
  holder.readFd = pair.server;
  holder.readable.SetEvent<&Holder::OnReadable>(pair.server, EV_READ | EV_PERSIST, &holder);
  ASSERT_TRUE(reactor.AddEvent(holder.readable.Get(), nullptr));
  holder.timer.SetTimer<&Holder::OnTimer>(&holder);
  ASSERT_TRUE(reactor.AddTimer(holder.timer.Get(), 0, 50));
  ASSERT_EQ(write(pair.client, "x", 1), 1);

  ASSERT_TRUE(reactor.Dispatch(false));
  EXPECT_EQ(holder.timerCalls, 1);
  EXPECT_EQ(holder.readCalls, 1);
  EXPECT_EQ(holder.lastWhat, EV_READ);
}

TEST(Event, AnEventGoesOutOfTheLoopWithItsHolder) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  auto early = std::make_unique<Holder>(&reactor);
  early->timer.SetTimer<&Holder::OnTimer>(early.get());
  ASSERT_TRUE(reactor.AddTimer(early->timer.Get(), 0, 1));
  early.reset();  // a timer still armed: were it left in the loop it would call into freed memory

  Holder late(&reactor);
  late.timer.SetTimer<&Holder::OnTimer>(&late);
  ASSERT_TRUE(reactor.AddTimer(late.timer.Get(), 0, 30));
  ASSERT_TRUE(reactor.Dispatch(false));
  EXPECT_EQ(late.timerCalls, 1);  // the freed timer did not end the loop first
}

}  // namespace
