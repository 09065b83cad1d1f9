/*
 * Runs the server side of one connection on its own thread. Serve waits for a client, cuts the
 * incoming bytes into frames and stores them as packets; once the first has been stored it sends
 * the scripted replies a single time. Tests read the stored packets through Received, so that list
 * is guarded by the mutex, while the atomic stop flag ends the thread.
 */
#include "FakeRegionServer.h"

#include "WireFrames.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string Body(const BkPacket& packet) {
  return packet.Empty()
             ? std::string()
             : std::string(reinterpret_cast<const char*>(packet.Content()), packet.Size());
}

}  // namespace

FakeRegionServer::FakeRegionServer(std::vector<BkPacket> replies, bool closeAfterReplies)
    : m_replies(std::move(replies)), m_closeAfterReplies(closeAfterReplies) {
  m_thread = std::thread(&FakeRegionServer::Serve, this);
}

FakeRegionServer::~FakeRegionServer() {
  // The flag has to be set before the join. Serve polls for at most 50 ms at a time, so it soon
  // sees the flag.
  m_stop = true;
  m_thread.join();
}

std::vector<BkPacket> FakeRegionServer::Received() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_received;
}

void FakeRegionServer::Serve() {
  pollfd wait{m_listener.fd, POLLIN, 0};
  while (!m_stop && poll(&wait, 1, 50) == 0) {
  }
  if (m_stop) return;
  const int client = m_listener.Accept();
  if (client < 0) return;
  std::string input;
  bool replied = false;
  pollfd readable{client, POLLIN, 0};
  while (!m_stop) {
    if (poll(&readable, 1, 50) <= 0) continue;
    char chunk[4096];
    const ssize_t n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    input.append(chunk, static_cast<size_t>(n));
    WireFrame frame;
    // TCP keeps no frame borders: one recv may bring several frames or part of one. Whole frames
    // are taken out here and a partial one stays in input until more bytes arrive.
    while (TakeFrame(&input, &frame)) {
      BkPacket packet(frame.opcode);
      if (!frame.body.empty()) {
        packet.Append(reinterpret_cast<const unsigned char*>(frame.body.data()),
                      static_cast<unsigned>(frame.body.size()));
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_received.push_back(packet);
    }
    // Reading m_received without the lock works because this thread is the one that changes it.
    if (!replied && !m_received.empty()) {
      replied = true;
      for (const BkPacket& reply : m_replies) SendAll(client, Frame(reply.Opcode(), Body(reply)));
      if (m_closeAfterReplies) break;
    }
  }
  close(client);
}
