#pragma once

#include "EchoLoadClient.h"

// The framed echo servers the benchmark compares, each run under the same load. Every server cuts
// frames of 4 to 49152 bytes (a two-byte little-endian length including the header, then a
// non-zero opcode) and echoes each whole frame back.
LoadResult RunOurs(const LoadOptions& options);
// Written directly on libevent's bufferevents: what the library itself can do.
LoadResult RunLibevent(const LoadOptions& options);
// One thread on edge-triggered epoll with plain buffers: the floor below any event library.
LoadResult RunEpoll(const LoadOptions& options);
