/*
 * Runs the port parser over a table of texts, checking both its answer and what it leaves in the
 * caller's variable.
 */
#include "ListenPort.h"

#include <gtest/gtest.h>

namespace {

TEST(ListenPort, OnlyAWholeNumberFromZeroTo65535) {
  struct Case {
    const char* text;
    bool taken;
    unsigned short port;
  };
  for (Case c : {Case{"0", true, 0}, Case{"50001", true, 50001}, Case{"65535", true, 65535},
                 Case{"00080", true, 80}, Case{"65536", false, 0}, Case{"70000", false, 0},
                 Case{"99999999999999999999", false, 0}, Case{"-1", false, 0}, Case{"+1", false, 0},
                 Case{"abc", false, 0}, Case{"54052abc", false, 0}, Case{"1.5", false, 0},
                 Case{" 1", false, 0}, Case{"1 ", false, 0}, Case{"", false, 0}}) {
    // Starts at 7, a value no row expects: "65536" must leave it untouched, while "00080" must
    // overwrite it with 80.
    unsigned short port = 7;
    EXPECT_EQ(Brask::ParseListenPort(c.text, &port), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(port, c.taken ? c.port : 7) << '"' << c.text << '"';
  }
}

}  // namespace
