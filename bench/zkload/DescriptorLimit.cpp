#include "DescriptorLimit.h"

#include <sys/resource.h>

unsigned long RaiseDescriptorLimit(unsigned long wanted) {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur >= wanted) return limit.rlim_cur;
  if (limit.rlim_max < wanted) {
    rlimit raised = {wanted, wanted};
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return wanted;
  }
  rlimit soft = {limit.rlim_max < wanted ? limit.rlim_max : wanted, limit.rlim_max};
  if (setrlimit(RLIMIT_NOFILE, &soft) == 0) return soft.rlim_cur;
  return limit.rlim_cur;
}
