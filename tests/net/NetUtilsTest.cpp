#include "BkNetUtils.h"
#include "BkSocketLayer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(TcpAddress, AnyAddressKeepsZeroAndSetsPort) {
  sockaddr_in out;
  ASSERT_TRUE(BkNetUtils::TcpAddress("0.0.0.0", 60000, &out));
  const auto* bytes = reinterpret_cast<const unsigned char*>(&out.sin_port);
  EXPECT_EQ(out.sin_family, AF_INET);
  EXPECT_EQ(bytes[0], 0xEA);
  EXPECT_EQ(bytes[1], 0x60);
  EXPECT_EQ(out.sin_addr.s_addr, 0u);
}

TEST(TcpAddress, NumericAddressInNetworkOrder) {
  sockaddr_in out;
  ASSERT_TRUE(BkNetUtils::TcpAddress("127.0.0.1", 50001, &out));
  const auto* addr = reinterpret_cast<const unsigned char*>(&out.sin_addr);
  const auto* port = reinterpret_cast<const unsigned char*>(&out.sin_port);
  EXPECT_EQ(addr[0], 127);
  EXPECT_EQ(addr[1], 0);
  EXPECT_EQ(addr[2], 0);
  EXPECT_EQ(addr[3], 1);
  EXPECT_EQ(port[0], 0xC3);
  EXPECT_EQ(port[1], 0x51);
}

TEST(TcpAddress, RejectsBroadcastHostNamesAndNull) {
  for (const char* text : {"255.255.255.255", "localhost", "", "1.2.3.4.5"}) {
    sockaddr_in out;
    EXPECT_FALSE(BkNetUtils::TcpAddress(text, 7, &out)) << text;
    EXPECT_EQ(out.sin_family, AF_INET);
    EXPECT_EQ(out.sin_port, htons(7));
    EXPECT_EQ(out.sin_addr.s_addr, 0u);
  }
  sockaddr_in out;
  EXPECT_FALSE(BkNetUtils::TcpAddress(nullptr, 7, &out));
}

TEST(AddressToString, FormatsIPv4WithAndWithoutPort) {
  sockaddr_in in;
  char buf[22];
  BkNetUtils::TcpAddress("127.0.0.1", 50001, &in);
  EXPECT_STREQ(BkNetUtils::AddressToString(reinterpret_cast<sockaddr*>(&in), buf, sizeof(buf)),
               "127.0.0.1:50001");
  BkNetUtils::TcpAddress("10.1.2.3", 0, &in);
  EXPECT_STREQ(BkNetUtils::AddressToString(reinterpret_cast<sockaddr*>(&in), buf, sizeof(buf)),
               "10.1.2.3");
}

TEST(AddressToString, FormatsIPv6Bracketed) {
  sockaddr_in6 in6{};
  in6.sin6_family = AF_INET6;
  in6.sin6_addr = in6addr_loopback;
  in6.sin6_port = htons(80);
  char buf[65];
  EXPECT_STREQ(BkNetUtils::AddressToString(reinterpret_cast<sockaddr*>(&in6), buf, sizeof(buf)),
               "[::1]:80");
}

TEST(AddressToString, TruncatesToCallerBuffer) {
  sockaddr_in in;
  char buf[6];
  BkNetUtils::TcpAddress("127.0.0.1", 50001, &in);
  EXPECT_STREQ(BkNetUtils::AddressToString(reinterpret_cast<sockaddr*>(&in), buf, sizeof(buf)),
               "127.0");
}

TEST(AddressToString, NullAndUnknownFamilyLeaveBufferAlone) {
  char buf[22] = "untouched";
  EXPECT_STREQ(BkNetUtils::AddressToString(nullptr, buf, sizeof(buf)), "empty address");
  sockaddr other{};
  other.sa_family = 1;
  EXPECT_STREQ(BkNetUtils::AddressToString(&other, buf, sizeof(buf)), "unknown");
  EXPECT_STREQ(buf, "untouched");
}

TEST(SetNonblock, SwitchesBothWays) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(BkNetUtils::SetNonblock(fd, true));
  EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
  ASSERT_TRUE(BkNetUtils::SetNonblock(fd, false));
  EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(BkNetUtils::TCPSetNodelay(fd, true));
  close(fd);
  EXPECT_FALSE(BkNetUtils::SetNonblock(fd, true));
  EXPECT_FALSE(BkNetUtils::TCPSetNodelay(fd, true));
}

TEST(GetSocketError, TableAndFormattedCodes) {
  EXPECT_STREQ(GetSocketError(10054), "Connection reset by peer.");
  EXPECT_STREQ(GetSocketError(11004), "Valid name, no data record of requested type.");
  EXPECT_STREQ(GetSocketError(10059), "Winsock error code: 10059");
  EXPECT_STREQ(GetSocketError(0), "Winsock error code: 0");
}

TEST(SocketLayer, MapsErrnoOntoWinsockNumbers) {
  struct Case {
    int err;
    int code;
  };
  for (Case c : {Case{EAGAIN, 10035}, Case{EWOULDBLOCK, 10035}, Case{EINPROGRESS, 10036},
                 Case{EPIPE, 10054}, Case{ECONNRESET, 10054}, Case{ENOMEM, 10055},
                 Case{ECONNREFUSED, 10061}, Case{EHOSTUNREACH, 10065}, Case{ENOENT, ENOENT}}) {
    EXPECT_EQ(BkMapErrno(c.err), c.code) << c.err;
  }
  errno = ECONNREFUSED;
  EXPECT_EQ(BkLastSocketError(), 10061);
}

TEST(SocketInitializer, IgnoresSigpipe) {
  BkSocketInitializer init;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  close(fds[1]);
  EXPECT_EQ(send(fds[0], "x", 1, 0), -1);  // without the initializer this would kill the test
  EXPECT_EQ(errno, EPIPE);
  close(fds[0]);
}

}  // namespace
