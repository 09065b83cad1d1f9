#pragma once

// A TCP port held for as long as the object lives. Its socket is bound to every address with
// SO_REUSEADDR and never listens, so connects to the port are refused and the kernel hands the
// port to no other socket, neither as a connection's local port nor for a bind to port 0; a
// listener that sets SO_REUSEADDR too (the test's own, or the acceptor of a program it starts)
// can still bind the port and listen on it. Nothing needs to pick a free port and hope.
// Another test's reservation is never the same port.
class ReservedPort {
public:
  // A port the kernel picks, never one of the programs' fixed ports 50001 and 60000; throws
  // when there is none.
  ReservedPort();
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  unsigned short Port() const { return m_port; }

private:
  int m_fd;
  unsigned short m_port = 0;
};

// A non-blocking socket listening on 127.0.0.1 at `port`, with SO_REUSEADDR so that it can share
// a ReservedPort. While another program holds the port it tries again for up to `seconds`; -1
// when it never got it.
int ListenOnLoopback(unsigned short port, double seconds);
