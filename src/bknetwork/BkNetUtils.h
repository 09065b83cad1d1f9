#pragma once

#include "BkNetExport.h"

#include <netinet/in.h>
#include <sys/socket.h>

// Static helpers for addresses and descriptor switches.
struct BK_NET_API BkNetUtils {
  // Fills `out` with an IPv4 address from dotted digits and a port; "0.0.0.0" is the any-address.
  // Only numeric addresses are taken, and 255.255.255.255 cannot be given.
  static bool TcpAddress(const char* ip, unsigned short port, sockaddr_in* out);

  // Text of `addr` ("127.0.0.1:50001", the port left out when it is 0); "empty address" for null
  // and "unknown" for other families, in which cases `buf` is not touched.
  static const char* AddressToString(sockaddr* addr, char* buf, unsigned int size);

  static bool SetNonblock(unsigned int fd, bool on);
  static bool TCPSetNodelay(unsigned int fd, bool on);
  // Probes an idle peer after idleSec, then every intervalSec, and gives it up after count
  // unanswered probes; a peer that takes none of the data waiting for it for as long is given up
  // too. A live peer that merely sends nothing is never given up.
  static bool TCPSetKeepAlive(unsigned int fd, int idleSec, int intervalSec, int count);
};

// Brackets all socket use of a program. On Linux the only start-up needed is to keep a peer that
// goes away from killing the process with SIGPIPE.
class BK_NET_API BkSocketInitializer {
public:
  BkSocketInitializer();  // throws the text "WSAInitializer error." when start-up fails
  ~BkSocketInitializer();
};

// The fixed English text of a Winsock error code; unlisted codes are formatted into one static
// buffer that the next such call overwrites.
BK_NET_API const char* GetSocketError(int code);
