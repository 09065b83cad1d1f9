// The program as shipped: its own Zonekeep.xml, the demonstration client's port.
#include "ServerProcess.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string TodaysLogFile() {
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof(date), "_%Y-%m-%d", std::localtime(&now));
  return std::string(ZONEKEEP_PROGRAM_DIR) + "/logs/Zonekeep" + date + ".log";
}

// Starts the program until it listens on its fixed port, waiting while a program outside this
// test run holds the port. `start` launches it once.
template <typename Start>
bool StartOnFixedPort(ServerProcess* server, const std::string& listening, Start start) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(100);
  while (std::chrono::steady_clock::now() < end) {
    start();
    if (server->WaitForOutput(listening)) {
      return true;
    }
    if (server->Output().find("acceptor listen error.") == std::string::npos) {
      return false;
    }
    server->Wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

TEST(ZonekeepShipped, ServesThePlayersOnPort50001AndLogsIntoADailyFile) {
  ServerProcess server;
  ASSERT_TRUE(StartOnFixedPort(&server, "acceptor is listening at 0.0.0.0:50001",
                               [&] { server.StartShipped(); }))
      << server.Output();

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
  ASSERT_TRUE(StartOnFixedPort(&server, "acceptor is listening at 0.0.0.0:60000",
                               [&] { server.Start(""); }))
      << server.Output();
  EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();
}

}  // namespace
