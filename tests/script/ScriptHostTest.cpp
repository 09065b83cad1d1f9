/*
 * Tests the script host behind BkScript's calls, which keep one Lua state for the whole process.
 * The fixture gives each of its tests a fresh state at threshold 4 and a print callback that
 * collects lines in g_lines. Tests then run Lua chunks or call the host directly and check the
 * lines, the results and the depth of the Lua stack. Initialize is refused while a state exists,
 * so a new start needs a Release first.
 */
#include "BkScript.h"
#include "LuaTestState.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Line {
  std::string label;
  std::string text;
};

// The print callback gets a label and a text but no context pointer, so the lines it copies land
// in a global.
std::vector<Line> g_lines;

void Capture(const char* label, const char* text) { g_lines.push_back({label, text}); }

constexpr const char kDir[] = "/srv/brask/";
constexpr const char kRule[] = "-------------------------------------------";

class ScriptHost : public ::testing::Test {
protected:
  void SetUp() override { Start(4, Capture, true); }
  void TearDown() override { BkScript::Release(); }

  // A fresh host with the given settings and no lines captured yet.
  void Start(int level, BkScript::ScriptPrintFunc print, bool openLibs, const char* luaDir = kDir,
             const char* cDir = kDir) {
    // Also runs when there is no state, as in the first SetUp; without it Initialize would refuse
    // to replace a living one.
    BkScript::Release();
    ASSERT_TRUE(BkScript::Initialize(luaDir, cDir, level, print, openLibs));
    L = BkScript::GetLuaState();
    ASSERT_NE(L, nullptr);
    // Initialize logs a trace line of its own, which would upset the tests that count lines.
    g_lines.clear();
  }

  std::string Run(const std::string& chunk) { return RunLua(L, chunk); }

  std::string GlobalString(const char* expression) { return EvalLua(L, expression); }

  // Owned by BkScript and gone after Release, so a test that starts another state must fetch it
  // again.
  lua_State* L = nullptr;
};

TEST_F(ScriptHost, LevelsPrintWithTheirLabelsUpToTheThreshold) {
  // Level -1 still prints, as it is not above the threshold 4, but 5 and 100 are dropped.
  struct Case {
    int level;
    const char* label;  // null: not printed
  } cases[] = {{-1, "UNKNOWN"}, {0, "ERROR "},  {1, " WARN "}, {2, " INFO "},
               {3, " DEBUG "},  {4, " TRACE "}, {5, nullptr},  {100, nullptr}};
  for (const Case& c : cases) {
    g_lines.clear();
    BkScript::Log(c.level, "message %d", c.level);
    if (c.label == nullptr) {
      EXPECT_TRUE(g_lines.empty()) << c.level;
    } else {
      ASSERT_EQ(g_lines.size(), 1u) << c.level;
      EXPECT_EQ(g_lines[0].label, c.label);
      EXPECT_EQ(g_lines[0].text, "message " + std::to_string(c.level));
    }
  }
}

TEST_F(ScriptHost, ThresholdTwoDropsDebugAndTrace) {
  Start(2, Capture, true);
  BkScript::Log(3, "debug");
  BkScript::Log(4, "trace");
  EXPECT_TRUE(g_lines.empty());
  BkScript::Log(2, "info");
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].text, "info");
}

TEST_F(ScriptHost, LongTextIsCutTo4095Characters) {
  const std::string longText(5000, 'x');
  BkScript::Log(0, "%s", longText.c_str());
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].text, longText.substr(0, 4095));
}

TEST(ScriptPrint, LineHasTimeLabelAndText) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  // One-digit values show the padding: 9, 5 and 7 must come out as 09:05:07.
  std::tm time{};
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 7;
  BkScript::WritePrintLine(out, time, " INFO ", "ready");
  // A stream must be repositioned or flushed between writing and reading; this also goes back to
  // the start.
  std::rewind(out);
  char buffer[64] = {};
  const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, length), "09:05:07 [ INFO ] ready\n");
}

// A stream into a pipe is fully buffered: the line must not wait there for the process to end.
TEST(ScriptPrint, EachLineLeavesTheStreamAtOnce) {
  int fds[2];
  // Non-blocking, so that a line still held in the stream makes read fail at once instead of
  // hanging the test.
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  std::FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  std::tm time{};
  for (const char* text : {"first", "second"}) {
    BkScript::WritePrintLine(out, time, " INFO ", text);
    char buffer[64] = {};
    const ssize_t length = read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length > 0 ? length : 0),
              std::string("00:00:00 [ INFO ] ") + text + "\n");
  }
  std::fclose(out);
  close(fds[0]);
}

TEST_F(ScriptHost, NullPrintSelectsDefaultPrintOnStandardOutput) {
  Start(4, nullptr, true);
  testing::internal::CaptureStdout();
  BkScript::Log(2, "ready");
  const std::string out = testing::internal::GetCapturedStdout();
  const char* line = "[0-9]{2}:[0-9]{2}:[0-9]{2} \\[ INFO \\] ready\n";
  EXPECT_TRUE(testing::internal::RE::FullMatch(out, line)) << out;
  Start(4, Capture, true);
}

TEST_F(ScriptHost, LoggerFunctionsCalledWithAColonLogTheirText) {
  // The texts with % signs must arrive unchanged, which shows that script text is not used as a
  // format. The number 42 is accepted because Lua converts numbers to strings.
  struct Case {
    const char* chunk;
    const char* label;
    const char* text;
  } cases[] = {
      {"logger:error('boom')", "ERROR ", "boom"},
      {"logger:warn('50% done')", " WARN ", "50% done"},
      {"logger:info(42)", " INFO ", "42"},
      {"logger:debug('%s %d')", " DEBUG ", "%s %d"},
  };
  for (const Case& c : cases) {
    g_lines.clear();
    EXPECT_EQ(Run(c.chunk), "") << c.chunk;
    ASSERT_EQ(g_lines.size(), 1u) << c.chunk;
    EXPECT_EQ(g_lines[0].label, c.label);
    EXPECT_EQ(g_lines[0].text, c.text);
  }
}

TEST_F(ScriptHost, LoggerFunctionsRaiseTheArgumentErrorWithoutAText) {
  // With a dot, 'dot' takes the place of the logger itself and the text, argument 2, is missing.
  // With a colon Lua passes the logger unseen and leaves it out of the count, so the same position
  // is reported as #1.
  struct Case {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"logger.info('dot')", "bad argument #2 to 'info' (string expected, got no value)"},
      {"logger:warn({})", "bad argument #1 to 'warn' (string expected, got table)"},
      {"logger:error()", "bad argument #1 to 'error' (string expected, got no value)"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.chunk).find(c.error), std::string::npos) << Run(c.chunk);
  }
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(ScriptHost, InitializeLeavesLibrariesLoggerModuleAndAnEmptyStack) {
  EXPECT_EQ(lua_gettop(L), 0);
  // This entry is what require('logger') returns, so scripts get the same table either way.
  EXPECT_EQ(GlobalString("package.loaded.logger == logger"), "true");
  EXPECT_EQ(GlobalString("type(string) .. type(table) .. type(math) .. type(io) .. type(os)"),
            "tabletabletabletabletable");
  EXPECT_EQ(GlobalString("type(logger.error) .. type(logger.warn) .. type(logger.info) .. "
                         "type(logger.debug)"),
            "functionfunctionfunctionfunction");
}

TEST_F(ScriptHost, SearchPathsEndWithTheGivenDirectories) {
  Start(4, Capture, true, "/lua/", "/native/");
  const std::string path = GlobalString("package.path");
  const std::string cpath = GlobalString("package.cpath");
  const std::string pathTail = ";/lua/?.lua;/lua/?init.lua";
  const std::string cpathTail = ";/native/?.so";
  // Keeps the unsigned subtraction below from wrapping round; being strict, it also shows that
  // something still stands in front of the new tail.
  ASSERT_GT(path.size(), pathTail.size());
  ASSERT_GT(cpath.size(), cpathTail.size());
  EXPECT_EQ(path.substr(path.size() - pathTail.size()), pathTail);
  EXPECT_EQ(cpath.substr(cpath.size() - cpathTail.size()), cpathTail);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHost, SearchPathThatWouldNotFitIsKept) {
  // ";/d/?.lua;/d/?init.lua" adds 22 characters: 4073 + 22 fits in 4095, 4074 + 22 does not.
  struct Case {
    int oldLength;
    bool extended;
  } cases[] = {{4073, true}, {4074, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(Run("package.path = string.rep('x', " + std::to_string(c.oldLength) +
                  "); package.cpath = 'c'"),
              "");
    BkScript::SetPackagePath("/d/", "/d/");
    const std::string expected =
        std::string(c.oldLength, 'x') + (c.extended ? ";/d/?.lua;/d/?init.lua" : "");
    EXPECT_EQ(GlobalString("package.path"), expected) << c.oldLength;
    // The two paths are judged apart: this one grows even when the other is left as it was.
    EXPECT_EQ(GlobalString("package.cpath"), "c;/d/?.so");
    EXPECT_EQ(lua_gettop(L), 0);
  }
}

TEST_F(ScriptHost, WithoutStandardLibrariesTheLoggerStillWorks) {
  Start(4, Capture, false);
  // With no package table there are no paths to set; Initialize must still succeed and leave
  // nothing on the stack.
  EXPECT_EQ(lua_gettop(L), 0);
  lua_getglobal(L, "package");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(Run("logger:info('bare')"), "");
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].text, "bare");
}

TEST_F(ScriptHost, InitializeRefusesASecondStateAndNullDirectories) {
  // Threshold 0 here differs from the running 4: had the refused call stored it, the level 4
  // message below would be dropped.
  EXPECT_FALSE(BkScript::Initialize(kDir, kDir, 0, Capture, true));
  EXPECT_EQ(BkScript::GetLuaState(), L);
  g_lines.clear();
  BkScript::Log(4, "threshold kept");
  EXPECT_EQ(g_lines.size(), 1u);

  BkScript::Release();
  EXPECT_FALSE(BkScript::Initialize(nullptr, kDir, 4, Capture, true));
  EXPECT_FALSE(BkScript::Initialize(kDir, nullptr, 4, Capture, true));
  EXPECT_EQ(BkScript::GetLuaState(), nullptr);
}

TEST_F(ScriptHost, ReleaseAndInitializeAgainGiveAFreshState) {
  // Together with the integer pushed next, this leaves a global, a field in the logger table and a
  // stack value behind, none of which may show up in the next state.
  ASSERT_EQ(Run("leftover = 1; logger.extra = true"), "");
  lua_pushinteger(L, 7);
  BkScript::Release();
  EXPECT_EQ(BkScript::GetLuaState(), nullptr);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].label, " TRACE ");
  EXPECT_EQ(g_lines[0].text, "Release BkScript");

  // Judged against the threshold 4 that Release kept.
  g_lines.clear();
  // Called directly, since Start would clear the trace line that is checked here.
  ASSERT_TRUE(BkScript::Initialize(kDir, kDir, 4, Capture, true));
  L = BkScript::GetLuaState();
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].label, " TRACE ");
  EXPECT_EQ(g_lines[0].text, "Initialize BkScript");
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(GlobalString("leftover"), "nil");
  EXPECT_EQ(GlobalString("logger.extra"), "nil");
  g_lines.clear();
  EXPECT_EQ(Run("logger:warn('again')"), "");
  EXPECT_EQ(g_lines.size(), 1u);
}

TEST_F(ScriptHost, WithoutAStateTheStackFunctionsDoNothing) {
  BkScript::Release();
  g_lines.clear();
  BkScript::DumpStack("none");
  BkScript::SetPackagePath(kDir, kDir);
  EXPECT_FALSE(BkScript::PushGlobal("string"));
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(ScriptHost, DumpStackOfAnEmptyStack) {
  BkScript::DumpStack("");
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].label, " DEBUG ");
  EXPECT_EQ(g_lines[0].text, "Lua Stack : empty");
}

TEST_F(ScriptHost, DumpStackListsValuesFromTheTop) {
  // Pushed from the bottom up, so the table, pushed last, heads the list as 4 and -1.
  lua_pushstring(L, "abc");
  lua_pushnumber(L, 42);
  lua_pushboolean(L, 1);
  lua_newtable(L);
  BkScript::DumpStack("init");
  EXPECT_EQ(lua_gettop(L), 4);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].label, " DEBUG ");
  EXPECT_EQ(g_lines[0].text, std::string("Lua Stack init:\n") + kRule + "\n" +
                                 "4   -1  table\n"
                                 "3   -2   true\n"
                                 "2   -3   42\n"
                                 "1   -4   'abc'\n" +
                                 kRule);
}

TEST_F(ScriptHost, DumpStackLayoutOfEveryOtherType) {
  // Both index columns are four wide, so -10 leaves one space. Values shown by content stand one
  // space further in than bare type names. Numbers keep six significant digits: 3.14159265 becomes
  // 3.14159 and 1e20 becomes 1e+20. Full and light userdata look alike.
  lua_pushnil(L);
  lua_pushcfunction(L, BkScript::LuaLogInfo);
  lua_newuserdata(L, 8);
  lua_pushlightuserdata(L, &g_lines);
  lua_newthread(L);
  lua_pushboolean(L, 0);
  lua_pushnumber(L, 3.14159265);
  lua_pushnumber(L, 1e20);
  lua_pushnumber(L, -0.5);
  for (int i = 0; i < 2; ++i) lua_pushinteger(L, i);  // reaches two-digit indexes
  BkScript::DumpStack("all");
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].text, std::string("Lua Stack all:\n") + kRule + "\n" +
                                 "11  -1   1\n"
                                 "10  -2   0\n"
                                 "9   -3   -0.5\n"
                                 "8   -4   1e+20\n"
                                 "7   -5   3.14159\n"
                                 "6   -6   false\n"
                                 "5   -7  thread\n"
                                 "4   -8  userdata\n"
                                 "3   -9  userdata\n"
                                 "2   -10 function\n"
                                 "1   -11 nil\n" +
                                 kRule);
}

TEST_F(ScriptHost, PushGlobalFollowsDottedPaths) {
  ASSERT_EQ(Run("a = 5; config = {server = {port = 60000}}; "
                "proxy = setmetatable({}, {__index = function(t, k) return k .. '!' end})"),
            "");
  // A number on the way, as in a.b, gives false and no error. A dot at the end is ignored, so
  // config.server. yields the table, but an empty name between two dots is not found. proxy.zz
  // goes through __index, which returns 'zz' .. '!'.
  struct Case {
    const char* name;
    const char* value;  // tostring of the pushed value; null when the result is false
  } cases[] = {
      {"a", "5"},
      {"a.b", nullptr},
      {"config.server.port", "60000"},
      {"config.server.", "table"},
      {"config..port", nullptr},
      {"config.client.port", nullptr},
      {"missing", nullptr},
      {"proxy.zz", "zz!"},
      {"", nullptr},
  };
  lua_pushstring(L, "below");
  for (const Case& c : cases) {
    const bool found = BkScript::PushGlobal(c.name);
    EXPECT_EQ(found, c.value != nullptr) << c.name;
    // One value is added on success and none on failure, however many tables were walked.
    EXPECT_EQ(lua_gettop(L), found ? 2 : 1) << c.name;
    if (found) {
      const char* text = lua_istable(L, -1) ? "table" : lua_tostring(L, -1);
      EXPECT_STREQ(text, c.value) << c.name;
      lua_pop(L, 1);
    }
    EXPECT_STREQ(lua_tostring(L, 1), "below");
  }
}

// PushGlobal called from a script, so a metamethod's error unwinds through it.
int PushGlobalFromLua(lua_State* L) {
  // PushGlobal runs first and puts its value below the boolean. With one argument, a found name
  // leaves three entries and returns two, the value and true; otherwise only false is returned.
  lua_pushboolean(L, BkScript::PushGlobal(luaL_checkstring(L, 1)));
  return lua_gettop(L) - 1;
}

TEST_F(ScriptHost, PushGlobalPassesAMetamethodErrorOn) {
  lua_register(L, "pushglobal", PushGlobalFromLua);
  ASSERT_EQ(Run("trap = setmetatable({}, {__index = function() error('no such field') end})"), "");
  // The error is raised at some, the first name looked up in trap, and must reach the script
  // unchanged although it leaves PushGlobal midway.
  EXPECT_EQ(Run("pushglobal('trap.some.much.longer.path.than.fits.inline')"),
            "test:1: no such field");
  EXPECT_EQ(EvalLua(L, "select(2, pushglobal('trap'))"), "true");
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
