#include "BkIOReactor.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What a callback saw, plus what it should do.
struct Probe {
  BkIOReactor* reactor = nullptr;
  event* self = nullptr;
  std::vector<std::string>* order = nullptr;
  const char* name = "";
  int calls = 0;
  int rearmUntil = 0;  // re-arm itself while calls < rearmUntil
  bool stopOnCall = false;
  bool pendingInside = true;
  event* activates = nullptr;  // activated from inside the callback
  int busyMs = 0;              // how long the callback takes
};

void OnProbe(int, short, void* arg) {
  auto* p = static_cast<Probe*>(arg);
  ++p->calls;
  if (p->order != nullptr) p->order->push_back(p->name);
  if (p->self != nullptr) p->pendingInside = p->reactor->IsTimerPending(p->self);
  if (p->calls < p->rearmUntil) p->reactor->AddTimer(p->self, 0, 1);
  if (p->stopOnCall) p->reactor->Stop(0);
  if (p->activates != nullptr) p->reactor->ActivateEvent(p->activates, EV_WRITE);
  if (p->busyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(p->busyMs));
}

struct Timer {
  Timer(BkIOReactor& loop, Probe& probe) : reactor(loop) {
    ev = reactor.NewTimer(nullptr, nullptr);
    probe.reactor = &reactor;
    probe.self = ev;
    reactor.SetTimer(ev, OnProbe, &probe);
  }
  ~Timer() { reactor.FreeEvent(ev); }
  BkIOReactor& reactor;
  event* ev;
};

TEST(IOReactor, InitializeOnceAndNothingWithoutBase) {
  BkIOReactor reactor;
  EXPECT_FALSE(reactor.Dispatch(false));
  EXPECT_FALSE(reactor.Dispatch(true));
  reactor.Stop(0);  // nothing to stop, must not crash
  reactor.Stop(5);

  // Made before Initialize: unbound until SetTimer after Initialize binds it.
  Probe probe;
  event* early = reactor.NewTimer(nullptr, nullptr);
  ASSERT_NE(early, nullptr);
  reactor.SetTimer(early, OnProbe, &probe);
  EXPECT_FALSE(reactor.AddTimer(early, 0, 1));
  EXPECT_FALSE(reactor.IsTimerPending(early));

  ASSERT_TRUE(reactor.Initialize());
  std::string kernel = reactor.GetKernelName();
  EXPECT_FALSE(kernel.empty());
  EXPECT_FALSE(reactor.Initialize());
  EXPECT_EQ(kernel, reactor.GetKernelName());

  EXPECT_FALSE(reactor.AddTimer(early, 0, 1));
  reactor.SetTimer(early, OnProbe, &probe);
  ASSERT_TRUE(reactor.AddTimer(early, 0, 1));
  EXPECT_TRUE(reactor.IsTimerPending(early));
  EXPECT_FALSE(reactor.Dispatch(false));  // ends once the one-shot has run: nothing is added
  EXPECT_EQ(probe.calls, 1);
  reactor.FreeEvent(early);
}

TEST(IOReactor, TimerIntervals) {
  struct Case {
    unsigned sec, ms;
    bool ok;
    time_t tvSec;
    suseconds_t tvUsec;
  };
  for (Case c : {Case{0, 0, false, 0, 0}, Case{0, 999, true, 0, 999000}, Case{0, 1000, true, 1, 0},
                 Case{2, 2500, true, 4, 500000}, Case{3, 0, true, 3, 0}}) {
    timeval tv{-1, -1};
    EXPECT_EQ(BkIOReactor::TimerInterval(c.sec, c.ms, &tv), c.ok) << c.sec << "," << c.ms;
    if (c.ok) {
      EXPECT_EQ(tv.tv_sec, c.tvSec);
      EXPECT_EQ(tv.tv_usec, c.tvUsec);
    }
  }
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  Probe probe;
  Timer timer(reactor, probe);
  EXPECT_FALSE(reactor.AddTimer(timer.ev, 0, 0));
  EXPECT_FALSE(reactor.AddTimer(timer.ev, nullptr));
  EXPECT_FALSE(reactor.IsTimerPending(timer.ev));
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 2, 2500));
  timeval expiry, now;
  ASSERT_TRUE(event_pending(timer.ev, EV_TIMEOUT, &expiry));
  gettimeofday(&now, nullptr);
  double left = static_cast<double>(expiry.tv_sec - now.tv_sec) +
                static_cast<double>(expiry.tv_usec - now.tv_usec) / 1e6;
  EXPECT_GT(left, 3.5);
  EXPECT_LE(left, 4.6);
  EXPECT_TRUE(reactor.DelTimer(timer.ev));
  EXPECT_FALSE(reactor.IsTimerPending(timer.ev));
}

TEST(IOReactor, DispatchWithNothingAddedOrNothingReady) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  EXPECT_FALSE(reactor.Dispatch(false));
  EXPECT_FALSE(reactor.Dispatch(true));
  Probe probe;
  Timer timer(reactor, probe);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 30, 0));
  auto start = Clock::now();
  EXPECT_TRUE(reactor.Dispatch(true));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(probe.calls, 0);
}

TEST(IOReactor, OneShotTimerIsNotPendingInsideItsCallbackAndCanRearm) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  Probe probe;
  probe.rearmUntil = 3;
  Timer timer(reactor, probe);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 0, 1));
  // Runs until no event is added any more: libevent then ends the loop with 1.
  EXPECT_FALSE(reactor.Dispatch(false));
  EXPECT_EQ(probe.calls, 3);
  EXPECT_FALSE(probe.pendingInside);
}

TEST(IOReactor, StopBeforeDispatchIsForgotten) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  reactor.Stop(0);
  Probe probe;
  probe.rearmUntil = 3;
  probe.stopOnCall = false;
  Timer timer(reactor, probe);
  Probe stopper;
  stopper.stopOnCall = true;
  Timer stopTimer(reactor, stopper);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 0, 1));
  ASSERT_TRUE(reactor.AddTimer(stopTimer.ev, 0, 200));
  EXPECT_TRUE(reactor.Dispatch(false));
  EXPECT_EQ(probe.calls, 3);
  EXPECT_EQ(stopper.calls, 1);
}

TEST(IOReactor, StopInsideCallbackLeavesTheRestForTheNextDispatch) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  Probe first, second;
  first.stopOnCall = second.stopOnCall = true;
  Timer a(reactor, first), b(reactor, second);
  ASSERT_TRUE(reactor.AddTimer(a.ev, 0, 1));
  ASSERT_TRUE(reactor.AddTimer(b.ev, 0, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(reactor.Dispatch(false));
  EXPECT_EQ(first.calls + second.calls, 1);
  EXPECT_TRUE(reactor.Dispatch(true));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
}

TEST(IOReactor, TimedStopKeepsServingThenEnds) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  Probe ticker;
  ticker.rearmUntil = 1 << 30;
  Timer timer(reactor, ticker);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 0, 1));
  auto start = Clock::now();
  reactor.Stop(1);
  EXPECT_TRUE(reactor.Dispatch(false));
  auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  EXPECT_GT(ticker.calls, 10);
}

TEST(IOReactor, StopFromAnotherThreadWakesWaitingLoop) {
  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  Probe idle;
  Timer timer(reactor, idle);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 60, 0));
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    reactor.Stop(0);
  });
  auto start = Clock::now();
  EXPECT_TRUE(reactor.Dispatch(false));
  stopper.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(idle.calls, 0);
}

// A socket with input waiting and a timer due, both ready for the loop's first pass. The input
// event is made first, so that the order of registration cannot explain which runs first.
class TimerAndInput : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    timerProbe.order = inputProbe.order = &order;
    timerProbe.name = "timer";
    inputProbe.name = "input";
    input = reactor.NewEvent(pair.server, EV_READ, OnProbe, &inputProbe);
    ASSERT_TRUE(reactor.AddEvent(input, nullptr));
    timer = std::make_unique<Timer>(reactor, timerProbe);
  }
  void TearDown() override {
    timer.reset();
    reactor.FreeEvent(input);
  }
  void MakeBothReady() {
    ASSERT_TRUE(reactor.AddTimer(timer->ev, 0, 1));
    ASSERT_EQ(send(pair.client, "x", 1, 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  BkIOReactor reactor;
  LoopbackPair pair;
  std::vector<std::string> order;
  Probe timerProbe, inputProbe;
  event* input = nullptr;
  std::unique_ptr<Timer> timer;
};

TEST_F(TimerAndInput, TimerRunsBeforeSocketReadyInTheSamePass) {
  MakeBothReady();
  reactor.Dispatch(true);  // false: nothing is added any more once both one-shots have run
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "input"}));
  EXPECT_FALSE(reactor.IsPending(input, EV_READ));
}

TEST_F(TimerAndInput, WorkATimerHandsOnRunsBeforeTheInputWaiting) {
  Probe outputProbe;
  outputProbe.order = &order;
  outputProbe.name = "output";
  event* output = reactor.NewEvent(pair.client, EV_WRITE, OnProbe, &outputProbe);
  timerProbe.activates = output;
  MakeBothReady();
  EXPECT_FALSE(reactor.Dispatch(false));  // ends once the one-shots have run
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "output", "input"}));
  reactor.FreeEvent(output);
}

// Output that goes out once, then waits for its socket once more.
struct Output {
  BkIOReactor* reactor = nullptr;
  event* self = nullptr;
  std::vector<std::string>* order = nullptr;
  int calls = 0;
};

void OnOutput(int, short, void* arg) {
  auto* out = static_cast<Output*>(arg);
  out->order->push_back("output");
  if (++out->calls == 1) out->reactor->AddEvent(out->self, nullptr);
}

TEST_F(TimerAndInput, HandedOnPriorityEndsWhenTheEventWaitsForItsSocket) {
  Output output;
  output.reactor = &reactor;
  output.order = &order;
  output.self = reactor.NewEvent(pair.client, EV_WRITE, OnOutput, &output);
  timerProbe.activates = output.self;
  MakeBothReady();
  EXPECT_FALSE(reactor.Dispatch(false));
  // Writable again at once, it would run ahead of the input forever if it kept the timer's rank.
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "output", "input", "output"}));
  reactor.FreeEvent(output.self);
}

// Five slow callbacks of ready input, the first of which hands on output on a socket.
class LongInput : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(reactor.Initialize());
    outputProbe.order = &order;
    outputProbe.name = "output";
    output = reactor.NewEvent(pair.client, EV_WRITE, OnProbe, &outputProbe);
    for (std::size_t i = 0; i < names.size(); ++i) {
      probes[i].order = &order;
      probes[i].name = names[i];
      probes[i].busyMs = 30;
      inputs.push_back(reactor.NewEvent(-1, 0, OnProbe, &probes[i]));
      reactor.ActivateEvent(inputs.back(), EV_READ);
    }
    probes[0].reactor = &reactor;
    probes[0].activates = output;
  }
  void TearDown() override {
    for (event* ev : inputs) reactor.FreeEvent(ev);
    reactor.FreeEvent(output);
  }

  const std::vector<const char*> names = {"a", "b", "c", "d", "e"};
  BkIOReactor reactor;
  LoopbackPair pair;
  std::vector<std::string> order;
  std::vector<Probe> probes = std::vector<Probe>(names.size());
  Probe outputProbe;
  std::vector<event*> inputs;
  event* output = nullptr;
};

TEST_F(LongInput, TimerDueMeanwhileRunsBeforeTheRestOfIt) {
  Probe timerProbe;
  timerProbe.order = &order;
  timerProbe.name = "timer";
  Timer timer(reactor, timerProbe);
  ASSERT_TRUE(reactor.AddTimer(timer.ev, 0, 40));
  EXPECT_FALSE(reactor.Dispatch(false));
  ASSERT_EQ(order.size(), names.size() + 2);
  // The timer falls due while the first two run; a pass without a limit would run all five first.
  EXPECT_NE(order.back(), "timer");
}

TEST_F(LongInput, OutputItHandsOnWaitsForTheRestOfIt) {
  EXPECT_FALSE(reactor.Dispatch(false));
  // Cut short after the first, the pass would let urgent output run next.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "e", "output"}));
}

// Drains what is readable so that a persistent read event does not fire forever.
void OnDrain(int fd, short, void* arg) {
  char buf[64];
  while (recv(fd, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
  }
  ++static_cast<Probe*>(arg)->calls;
}

TEST(IOReactor, SetEventRetargetsAndBindsAnEarlyEvent) {
  BkIOReactor reactor;
  LoopbackPair pair;
  Probe probe;
  event* ev = reactor.NewEvent(0, 0, nullptr, nullptr);
  EXPECT_FALSE(reactor.AddEvent(ev, nullptr));
  EXPECT_FALSE(reactor.DelEvent(ev));
  ASSERT_TRUE(reactor.Initialize());
  reactor.SetEvent(ev, pair.server, EV_READ | EV_PERSIST, OnDrain, &probe);
  EXPECT_TRUE(reactor.DelEvent(ev));  // bound, not added
  ASSERT_TRUE(reactor.AddEvent(ev, nullptr));
  ASSERT_EQ(send(pair.client, "x", 1, 0), 1);
  ASSERT_TRUE(PumpUntil(reactor, [&] { return probe.calls > 0; }));
  EXPECT_TRUE(reactor.IsPending(ev, EV_READ));  // persistent
  reactor.FreeEvent(ev);
}

}  // namespace
