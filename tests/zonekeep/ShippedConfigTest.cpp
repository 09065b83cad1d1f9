// The program as shipped: its own Zonekeep.xml, the demonstration client's port.
#include "ServerProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string TodaysLogFile() {
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof(date), "_%Y-%m-%d", std::localtime(&now));
  return std::string(ZONEKEEP_PROGRAM_DIR) + "/logs/Zonekeep" + date + ".log";
}

enum class FixedPortStart { kListening, kPortHeld, kFailed };

// Starts the program until it listens on every address at `port`, trying again for up to 90 s
// while another program holds the port (a closed connection keeps it for a minute). `launch`
// starts it once.
template <typename Launch>
FixedPortStart StartOnFixedPort(ServerProcess* server, unsigned short port, Launch launch) {
  const std::string listening = "acceptor is listening at 0.0.0.0:" + std::to_string(port);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  do {
    launch();
    if (server->WaitForOutput(listening)) {
      return FixedPortStart::kListening;
    }
    if (server->Output().find("acceptor listen error.") == std::string::npos) {
      return FixedPortStart::kFailed;
    }
    server->Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < end);
  return FixedPortStart::kPortHeld;
}

// A port that stays held is no fault of the program's: the test is skipped, saying so.
#define ASSERT_LISTENING_ON_FIXED_PORT(server, port, launch)                           \
  if (const FixedPortStart start = StartOnFixedPort(&(server), (port), (launch));      \
      start == FixedPortStart::kPortHeld)                                              \
    GTEST_SKIP() << "another program held port " << (port) << " for 90 s; not tested"; \
  else                                                                                 \
    ASSERT_EQ(start, FixedPortStart::kListening) << (server).Output()

TEST(ZonekeepShipped, ServesThePlayersOnPort50001AndLogsIntoADailyFile) {
  ServerProcess server;
  ASSERT_LISTENING_ON_FIXED_PORT(server, 50001, [&] { server.StartShipped(); });

  BkIOReactor reactor;
  ASSERT_TRUE(reactor.Initialize());
  TestClient client(&reactor);
  ASSERT_TRUE(client.Connect(50001));
  Report created;
  std::vector<Report> entry;
  ASSERT_TRUE(client.Join(&created, &entry));
  EXPECT_EQ(created.id, 21);
  EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();

  // The console shows INFO lines and no DEBUG ones.
  EXPECT_NE(server.Output().find("[ INFO] "), std::string::npos) << server.Output();
  EXPECT_EQ(server.Output().find("[DEBUG] "), std::string::npos) << server.Output();
  std::ifstream file(TodaysLogFile());
  ASSERT_TRUE(file.good()) << TodaysLogFile();
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("client connect"), std::string::npos);
}

TEST(ZonekeepShipped, WithoutAcceptorSettingsListensOnEveryAddressAtPort60000) {
  ServerProcess server;
  ASSERT_LISTENING_ON_FIXED_PORT(server, 60000, [&] { server.Start(""); });
  EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
}

}  // namespace
