/*
 * Converts the system's real-time clock to a FILETIME count and such a count to a timeval;
 * GetTimeOfDay chains the two steps.
 */
#include "BkTime.h"

#include <time.h>

unsigned long long GetSystemFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return kFileTimeUnixEpoch + static_cast<unsigned long long>(now.tv_sec) * 10000000ULL +
         static_cast<unsigned long long>(now.tv_nsec) / 100ULL;
}

void FileTimeToTimeval(unsigned long long fileTime, timeval* tv) {
  // A count of kFileTimeUnixEpoch + 15000005 leaves 15000005, hence 1 second and 500000
  // microseconds. The count must not lie before 1970, as the unsigned difference would wrap.
  const unsigned long long sinceEpoch = fileTime - kFileTimeUnixEpoch;
  tv->tv_sec = static_cast<time_t>(sinceEpoch / 10000000ULL);
  tv->tv_usec = static_cast<suseconds_t>(sinceEpoch % 10000000ULL / 10ULL);
}

void GetTimeOfDay(timeval* tv) { FileTimeToTimeval(GetSystemFileTime(), tv); }
