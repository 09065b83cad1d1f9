/*
 * Hands the work to a new thread and blocks the caller until that thread has ended.
 */
#include "BkOwnStack.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>

namespace {

void* RunWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

bool BkRunOnOwnStack(std::size_t stackSize, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // Stops at the first failure, so no thread is created with a stack size the system refused.
  const bool started =
      pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN)) ==
          0 &&
      pthread_create(&thread, &attributes, RunWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  // The thread holds only the address of work, which stays valid because the caller waits here.
  if (started) pthread_join(thread, nullptr);
  return started;
}
