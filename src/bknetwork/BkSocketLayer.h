#pragma once

// The thin layer between the library and the POSIX socket calls: descriptor type and the
// mapping of errno onto the Winsock error numbers the rest of the system speaks.

#include "BkNetExport.h"

typedef unsigned int SOCKET;
constexpr SOCKET INVALID_SOCKET = static_cast<SOCKET>(-1);

// Winsock numbers the library tests for by name.
enum : int {
  BK_WSAEINTR = 10004,
  BK_WSAEWOULDBLOCK = 10035,
  BK_WSAEINPROGRESS = 10036,
  BK_WSAEALREADY = 10037,
  BK_WSAECONNABORTED = 10053,
  BK_WSAECONNRESET = 10054,
  BK_WSAENOBUFS = 10055,
  BK_WSAEISCONN = 10056,
  BK_WSAESHUTDOWN = 10058,
};

// Maps one errno value onto its Winsock number; values without one pass through unchanged.
BK_NET_API int BkMapErrno(int err);

// The Winsock number of the calling thread's errno; call it right after the failing call.
BK_NET_API int BkLastSocketError();

// Closes a descriptor; INVALID_SOCKET is ignored.
BK_NET_API void BkCloseSocket(SOCKET fd);
