#pragma once

#include <cstdint>
#include <ctime>

// The clock that stamps log records and dates new log files. Tests install a synthetic one to
// drive file rolls; null restores the system clock.
using BkLogClock = int64_t (*)();
void BkSetLogClock(BkLogClock clock);

// Seconds since 1970-01-01 UTC, from the installed clock.
int64_t BkLogNow();

// `time` as broken-down local time.
struct tm BkLocalTime(int64_t time);
