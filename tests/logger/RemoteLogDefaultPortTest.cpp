// The handler's own address, 127.0.0.1:50001, which other programs on the machine may hold.
#include "RemoteLogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

class RemoteLogDefaultPortTest : public RemoteLogFixture {
protected:
  RemoteLogDefaultPortTest() : RemoteLogFixture(50001) {}
};

TEST_F(RemoteLogDefaultPortTest, WithoutTheSettingTheLinesGoToPort50001) {
  if (!m_server.Start()) {
    GTEST_SKIP() << "another program held 127.0.0.1:50001 for 90 s; nothing was tested";
  }
  Log("queued");
  m_root->Open();
  ASSERT_TRUE(PumpUntilConnected());
  Log("live");
  // Other programs may connect to the fixed port too: only the order of the handler's lines counts.
  const auto indexOf = [&](const std::string& line) -> std::size_t {
    const std::vector<std::string> lines = m_server.Lines();
    return std::find(lines.begin(), lines.end(), line) - lines.begin();  // the count when absent
  };
  ASSERT_TRUE(PumpUntil([&] { return indexOf("live\n") < m_server.Frames().size(); }));
  EXPECT_LT(indexOf("queued\n"), indexOf("live\n"));
}

}  // namespace
