/*
 * Converts IPv4 and IPv6 socket addresses to text and IPv4 text to addresses, switches socket
 * options, and puts error codes into words. The option setters return whether the system accepted
 * the change and keep no state of their own. Two things are shared by the whole process: the
 * SIGPIPE setting made by BkSocketInitializer and the static buffer behind GetSocketError's
 * default case.
 */
#include "BkNetUtils.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>

#include <csignal>
#include <cstdio>
#include <cstring>

bool BkNetUtils::TcpAddress(const char* ip, unsigned short port, sockaddr_in* out) {
  // Family and port are filled in before the text is checked, so after a false return `out` still
  // holds the any-address with that port.
  std::memset(out, 0, sizeof(*out));
  out->sin_family = AF_INET;
  out->sin_port = htons(port);
  if (ip == nullptr) return false;
  if (std::strncmp(ip, "0.0.0.0", 128) == 0) return true;
  in_addr_t addr = inet_addr(ip);
  if (addr == INADDR_NONE) return false;
  out->sin_addr.s_addr = addr;
  return true;
}

namespace {

// Formats like the system's address-to-text service: the address, then ":port" when the port is
// set; IPv6 addresses with a port are bracketed.
void FormatAddress(const sockaddr* addr, char* work, size_t workSize) {
  char host[INET6_ADDRSTRLEN] = {};
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    // On failure `work` keeps the zeros its caller put there, and the result is an empty text.
    if (inet_ntop(AF_INET, &in->sin_addr, host, sizeof(host)) == nullptr) return;
    // Ports are stored in network order: the bytes C3 51 become 50001.
    unsigned port = ntohs(in->sin_port);
    if (port != 0)
      std::snprintf(work, workSize, "%s:%u", host, port);
    else
      std::snprintf(work, workSize, "%s", host);
  } else {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(addr);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof(host)) == nullptr) return;
    unsigned port = ntohs(in6->sin6_port);
    // Without brackets the port's colon would read as one more colon of the address.
    if (port != 0)
      std::snprintf(work, workSize, "[%s]:%u", host, port);
    else
      std::snprintf(work, workSize, "%s", host);
  }
}

}  // namespace

// Use the returned pointer rather than `buf`, since the two fixed answers are literals that never
// reach it. The text is built in a local array first, so a small `buf` shortens it but cannot make
// the formatting fail.
const char* BkNetUtils::AddressToString(sockaddr* addr, char* buf, unsigned int size) {
  if (addr == nullptr) return "empty address";
  char work[66] = {};
  size_t workSize;
  if (addr->sa_family == AF_INET)
    workSize = 22;
  else if (addr->sa_family == AF_INET6)
    workSize = 65;
  else
    return "unknown";
  FormatAddress(addr, work, workSize);
  if (size > 0) {
    std::strncpy(buf, work, size - 1);
    buf[size - 1] = '\0';
  }
  return buf;
}

bool BkNetUtils::SetNonblock(unsigned int fd, bool on) {
  int mode = on ? 1 : 0;
  return ioctl(static_cast<int>(fd), FIONBIO, &mode) == 0;
}

bool BkNetUtils::TCPSetNodelay(unsigned int fd, bool on) {
  // The option takes an int, whose 4 bytes are the length passed below. Switched on, it sends
  // small segments at once instead of holding them back to be merged.
  int value = on ? 1 : 0;
  return setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &value, 4) == 0;
}

bool BkNetUtils::TCPSetKeepAlive(unsigned int fd, int idleSec, int intervalSec, int count) {
  const int on = 1;
  // Keepalive probes only go out while nothing waits to be sent; the user time-out gives up, in
  // the same time, on a peer that takes none of the data waiting for it.
  const unsigned int userTimeoutMs =
      static_cast<unsigned int>(idleSec + intervalSec * count) * 1000u;
  // For idleSec 60, intervalSec 10 and count 6 the user time-out is 60 + 10 * 6 = 120 seconds,
  // passed as 120000. The chain stops at the first option refused, and those set before it stay in
  // force on the socket.
  const int s = static_cast<int>(fd);
  return setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) == 0 &&
         setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idleSec, sizeof(idleSec)) == 0 &&
         setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSec, sizeof(intervalSec)) == 0 &&
         setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count)) == 0 &&
         setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof(userTimeoutMs)) == 0;
}

BkSocketInitializer::BkSocketInitializer() {
  // The setting covers the whole process and replaces a handler installed earlier. The thrown
  // value is a plain const char*, so a catch for std::exception does not see it.
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) throw "WSAInitializer error.";
}

// SIGPIPE stays ignored after the object is gone.
BkSocketInitializer::~BkSocketInitializer() = default;

// Codes are matched by their Winsock numbers. A raw Linux errno matches no case: 104 comes back as
// "Winsock error code: 104".
const char* GetSocketError(int code) {
  switch (code) {
    case 10004: return "Interrupted function call.";
    case 10013: return "Permission denied.";
    case 10014: return "Bad address.";
    case 10022: return "Invalid argument.";
    case 10024: return "Too many open files.";
    case 10035: return "Resource temporarily unavailable.";
    case 10036: return "Operation now in progress.";
    case 10037: return "Operation already in progress.";
    case 10038: return "Socket operation on nonsocket.";
    case 10039: return "Destination address required.";
    case 10040: return "Message too long.";
    case 10041: return "Protocol wrong type for socket.";
    case 10042: return "Bad protocol option.";
    case 10043: return "Protocol not supported.";
    case 10044: return "Socket type not supported.";
    case 10045: return "Operation not supported.";
    case 10046: return "Protocol family not supported.";
    case 10047: return "Address family not supported by protocol family.";
    case 10048: return "Address already in use.";
    case 10049: return "Cannot assign requested address.";
    case 10050: return "Network is down.";
    case 10051: return "Network is unreachable.";
    case 10052: return "Network dropped connection on reset.";
    case 10053: return "Software caused connection abort.";
    case 10054: return "Connection reset by peer.";
    case 10055: return "No buffer space available.";
    case 10056: return "Socket is already connected.";
    case 10057: return "Socket is not connected.";
    case 10058: return "Cannot send after socket shutdown.";
    case 10060: return "Connection timed out.";
    case 10061: return "Connection refused.";
    case 10064: return "Host is down.";
    case 10065: return "No route to host.";
    case 10067: return "Too many processes.";
    case 10091: return "Network subsystem is unavailable.";
    case 10092: return "Winsock.dll version out of range.";
    case 10093: return "Successful WSAStartup not yet performed.";
    case 10101: return "Graceful shutdown in progress.";
    case 10109: return "Class type not found.";
    case 11001: return "Host not found.";
    case 11002: return "Nonauthoritative host not found.";
    case 11003: return "This is a nonrecoverable error.";
    case 11004: return "Valid name, no data record of requested type.";
    default: {
      static char buffer[100];
      std::snprintf(buffer, sizeof(buffer), "Winsock error code: %d", code);
      return buffer;
    }
  }
}
