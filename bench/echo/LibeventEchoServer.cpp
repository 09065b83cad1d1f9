#include "EchoMeasure.h"
#include "EchoServers.h"

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/listener.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// Reads through the input's extents in place, as evbuffer_peek gives them.
class ExtentCursor {
public:
  explicit ExtentCursor(evbuffer* in)
      : m_count(evbuffer_peek(in, -1, nullptr, m_extents, kExtents)) {
    if (m_count > kExtents) m_count = kExtents;
  }
  // Copies the next `size` bytes without moving; false when the peeked extents end first.
  bool Copy(unsigned char* to, size_t size) const {
    int e = m_extent;
    size_t at = m_offset;
    while (size > 0 && e < m_count) {
      size_t take = std::min(size, m_extents[e].iov_len - at);
      std::memcpy(to, static_cast<const unsigned char*>(m_extents[e].iov_base) + at, take);
      to += take;
      size -= take;
      at += take;
      if (at == m_extents[e].iov_len) {
        ++e;
        at = 0;
      }
    }
    return size == 0;
  }
  void Skip(size_t size) {
    while (size > 0 && m_extent < m_count) {
      size_t take = std::min(size, m_extents[m_extent].iov_len - m_offset);
      size -= take;
      m_offset += take;
      if (m_offset == m_extents[m_extent].iov_len) {
        ++m_extent;
        m_offset = 0;
      }
    }
  }

private:
  static constexpr int kExtents = 16;
  evbuffer_iovec m_extents[kExtents];
  int m_count;
  int m_extent = 0;
  size_t m_offset = 0;
};

// Finds the run of whole frames at the front of the input and moves it to the output in one
// call, as a server on bufferevents would: one buffer move per read, not one per frame.
void OnPeerRead(bufferevent* bev, void*) {
  evbuffer* in = bufferevent_get_input(bev);
  const size_t available = evbuffer_get_length(in);
  ExtentCursor cursor(in);
  size_t run = 0;
  unsigned char header[4];
  while (available - run >= 4 && cursor.Copy(header, 4)) {
    unsigned int length = EchoFrameLength(header);
    if (length == 0) {
      bufferevent_free(bev);
      return;
    }
    if (available - run < length) break;
    run += length;
    cursor.Skip(length);
  }
  if (run > 0) evbuffer_remove_buffer(in, bufferevent_get_output(bev), run);
}

void OnPeerEvent(bufferevent* bev, short what, void*) {
  if (what & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) bufferevent_free(bev);
}

void OnPeerAccept(evconnlistener* listener, evutil_socket_t fd, sockaddr*, int, void*) {
  event_base* base = evconnlistener_get_base(listener);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  bufferevent* bev = bufferevent_socket_new(base, fd, BEV_OPT_CLOSE_ON_FREE);
  bufferevent_setcb(bev, OnPeerRead, nullptr, OnPeerEvent, nullptr);
  bufferevent_enable(bev, EV_READ | EV_WRITE);
}

}  // namespace

LoadResult RunLibevent(const LoadOptions& options) {
  event_base* base = event_base_new();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  evconnlistener* listener = evconnlistener_new_bind(
      base, OnPeerAccept, nullptr, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE, 256,
      reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  if (listener == nullptr) {
    event_base_free(base);
    return {};
  }
  unsigned short port = BoundPort(evconnlistener_get_fd(listener));
  LoadResult result = Measure(
      port, options, [&] { event_base_dispatch(base); }, [&] { event_base_loopbreak(base); });
  evconnlistener_free(listener);
  event_base_free(base);  // peers still open at this point are left to the process's exit
  return result;
}
