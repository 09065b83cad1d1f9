#include "BkLogClock.h"

namespace {

int64_t SystemClock() { return static_cast<int64_t>(::time(nullptr)); }

BkLogClock g_clock = SystemClock;

}  // namespace

void BkSetLogClock(BkLogClock clock) { g_clock = clock ? clock : SystemClock; }

int64_t BkLogNow() { return g_clock(); }

struct tm BkLocalTime(int64_t time) {
  // Lines come many to the second: the conversion is done once per second and thread.
  thread_local int64_t cachedTime = 0;
  thread_local bool cached = false;
  thread_local struct tm cachedLocal = {};
  if (!cached || cachedTime != time) {
    const time_t t = static_cast<time_t>(time);
    struct tm local = {};
    localtime_r(&t, &local);
    cachedLocal = local;
    cachedTime = time;
    cached = true;
  }
  return cachedLocal;
}
