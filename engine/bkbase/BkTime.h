#pragma once

#include <sys/time.h>

// 100-nanosecond intervals since 1601-01-01 UTC (the FILETIME count) at 1970-01-01 UTC.
const unsigned long long kFileTimeUnixEpoch = 116444736000000000ULL;

// The current wall-clock time as a FILETIME count.
unsigned long long GetSystemFileTime();

// Seconds and microseconds since 1970 for a FILETIME count; the sub-microsecond rest is cut.
void FileTimeToTimeval(unsigned long long fileTime, timeval* tv);

// Seconds and microseconds since 1970-01-01 00:00:00 UTC.
void GetTimeOfDay(timeval* tv);
