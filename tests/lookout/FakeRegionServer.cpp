#include "FakeRegionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

std::vector<unsigned char> Frame(const BkPacket& packet) {
    const unsigned length = packet.Size() + 4;
    std::vector<unsigned char> out = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                      static_cast<unsigned char>(packet.Opcode()),
                                      static_cast<unsigned char>(packet.Opcode() >> 8)};
    out.insert(out.end(), packet.Content(), packet.Content() + packet.Size());
    return out;
}

}  // namespace

FakeRegionServer::FakeRegionServer(std::vector<BkPacket> replies, bool closeAfterReplies)
    : m_replies(std::move(replies)), m_closeAfterReplies(closeAfterReplies) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listener, 1) == 0 &&
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread(&FakeRegionServer::Serve, this);
}

FakeRegionServer::~FakeRegionServer() {
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::vector<BkPacket> FakeRegionServer::Received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void FakeRegionServer::Serve() {
    pollfd wait{m_listener, POLLIN, 0};
    while (!m_stop && poll(&wait, 1, 50) == 0) {
    }
    if (m_stop) return;
    const int client = accept(m_listener, nullptr, nullptr);
    if (client < 0) return;
    std::vector<unsigned char> input;
    bool replied = false;
    pollfd readable{client, POLLIN, 0};
    while (!m_stop) {
        if (poll(&readable, 1, 50) <= 0) continue;
        unsigned char chunk[4096];
        const ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        input.insert(input.end(), chunk, chunk + n);
        while (input.size() >= 4) {
            const unsigned length = input[0] | (input[1] << 8);
            if (length < 4 || input.size() < length) break;
            BkPacket packet(static_cast<unsigned short>(input[2] | (input[3] << 8)));
            if (length > 4) packet.Append(input.data() + 4, length - 4);
            input.erase(input.begin(), input.begin() + length);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(packet);
        }
        if (!replied && !m_received.empty()) {
            replied = true;
            for (const BkPacket& reply : m_replies) {
                const std::vector<unsigned char> frame = Frame(reply);
                send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
            }
            if (m_closeAfterReplies) break;
        }
    }
    close(client);
}
