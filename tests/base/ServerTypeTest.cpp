/*
 * Checks that a server type name maps to its number by an exact match with case, and that an
 * unknown, empty or null name gives 0.
 */
#include "BkServerType.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerType, LooksUpExactNames) {
  const struct {
    const char* name;
    int type;
  } cases[] = {
      {"Unknown", 0},   {"Client", 1},   {"Realmkeep", 2}, {"Actorkeep", 3},
      {"Vaultkeep", 4}, {"Zonekeep", 5}, {"Machine", 6},   {"ConsolekeepLogkeep", 7},
      {"Gatekeep", 8},  {"zonekeep", 0}, {"GATEKEEP", 0},  {"", 0},
      {"Zonekeep2", 0}, {"Zone", 0},     {nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetServerTypeByName(c.name), c.type) << (c.name ? c.name : "null");
  }
  EXPECT_STREQ(g_serverTypeNames[5], "Zonekeep");
  // Entry 9, after the last name, is empty, yet looking up "" above gives 0 and not 9.
  EXPECT_STREQ(g_serverTypeNames[9], "");
}

}  // namespace
