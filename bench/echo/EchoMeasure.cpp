/*
 * Runs a server's loop on its own thread and the load on the caller's, so the CPU figure covers
 * the server thread alone: the difference between its clock at the first two calls of RunLoad's
 * callback.
 */
#include "EchoMeasure.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include <thread>

unsigned short BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

LoadResult Measure(unsigned short port, const LoadOptions& options,
                   const std::function<void()>& loop, const std::function<void()>& stop) {
  std::thread server(loop);
  clockid_t cpuClock;
  pthread_getcpuclockid(server.native_handle(), &cpuClock);
  double marks[2] = {0, 0};
  int at = 0;
  LoadResult result = RunLoad(port, options, [&] {
    timespec ts{};
    clock_gettime(cpuClock, &ts);
    if (at < 2)
      marks[at++] = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  });
  result.serverCpu = marks[1] - marks[0];
  // The loop has to be broken first, because join waits for it to return.
  stop();
  server.join();
  return result;
}
