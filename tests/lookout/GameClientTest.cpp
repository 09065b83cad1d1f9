/*
 * Drives GameClient over a real loopback connection with the test itself acting as the server. The
 * test connects, sends one hand-made frame, then closes the server end and keeps sending requests.
 * Pumping the reactor delivers the socket events, and RecordingEvents counts what the client
 * passes on to the application.
 */
#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkSocketConnector.h"
#include "GameClient.h"
#include "ReactorPump.h"
#include "SessionTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class RecordingEvents : public IClientEvents {
public:
  void OnConnected() override { ++connected; }
  void OnDisconnected() override { ++disconnected; }
  void OnError(int, const char*) override { ++errors; }
  void HandlePacket(BkPacket* packet) override { opcodes.push_back(packet->Opcode()); }
  int connected = 0, disconnected = 0, errors = 0;
  std::vector<unsigned short> opcodes;
};

TEST(GameClientTest, EventsReachTheApplicationAndRequestsAreDroppedOnceTheServerHasGone) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // The zeroed address leaves the port at 0, so the system picks a free one; getsockname below
  // reads back which.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The listen backlog lets the connection complete before accept is called, so a single thread
  // can play both ends.
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);

  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  RecordingEvents events;
  GameClient client(&reactor, &events);
  EXPECT_EQ(client.GetOutputLimit(), GameClient::kOutputLimit);
  {
    BkSocketConnector connector(&reactor);
    sockaddr_in target;
    ASSERT_TRUE(BkNetUtils::TcpAddress("127.0.0.1", ntohs(address.sin_port), &target));
    // OnConnected arrives during this call, as the count is checked before the reactor is pumped.
    // The connector is destroyed at the end of the block, while the client goes on using the
    // connection.
    ASSERT_TRUE(connector.Connect(&client, reinterpret_cast<sockaddr*>(&target)));
  }
  EXPECT_EQ(events.connected, 1);
  const int server = accept(listener, nullptr, nullptr);
  ASSERT_GE(server, 0);

  // Both fields are little-endian: the length 4 counts the header itself, and 0x753E is 30014.
  const unsigned char frame[] = {4, 0, 0x3E, 0x75};  // an empty 30014 body
  ASSERT_EQ(send(server, frame, sizeof frame, 0), static_cast<ssize_t>(sizeof frame));
  ASSERT_TRUE(PumpUntil(reactor, [&] { return !events.opcodes.empty(); }));
  EXPECT_EQ(events.opcodes[0], Brask::MSG_LEAVE_VIEW);

  // The server goes away while keys are held: requests keep coming and must neither kill the
  // process (no SIGPIPE is ignored in this test) nor pile up.
  close(server);
  close(listener);
  const BkPacket request = Report(Brask::MSG_MOVE, 21, BkVector3(1, 2, 3), BkVector3());
  ASSERT_TRUE(PumpUntil(reactor, [&] {
    // Sending inside the condition keeps requests flowing while the loss is being noticed; a send
    // just after the peer closes can still succeed.
    client.SendRequest(request);
    return events.disconnected == 1;
  }));
  EXPECT_FALSE(client.IsOpen());
  for (int i = 0; i < 1000; ++i) client.SendRequest(request);
  reactor.Dispatch(true);
  // The thousand late requests must not report the same disconnect again.
  EXPECT_EQ(events.disconnected, 1);
}

}  // namespace
