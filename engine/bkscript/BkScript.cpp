/*
 * Keeps one Lua state in a file-level pointer that set-up, search paths, stack dumps and global
 * lookups share; it is null before Initialize and after Release. Initialize stores the pointer
 * early, because SetPackagePath reads it, and then registers the script logger. Script log calls
 * and the host's own messages meet in Log, which filters by level, formats the text and hands it
 * to the chosen print function; Log itself needs no state.
 */
#include "BkScript.h"

#include <cstdarg>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace BkScript {

namespace {

constexpr int kTextSize = 4096;
constexpr const char kRule[] = "-------------------------------------------";

lua_State* g_luaState = nullptr;
int g_scriptLogLevel = 2;
ScriptPrintFunc g_scriptPrint = DefaultPrint;

const char* LevelLabel(int level) {
  switch (level) {
    case 0: return "ERROR ";
    case 1: return " WARN ";
    case 2: return " INFO ";
    case 3: return " DEBUG ";
    case 4: return " TRACE ";
    default: return "UNKNOWN";
  }
}

// Stores the formatted text of `length` characters in package[field] (the package table is
// just below the old value on the stack) unless snprintf had to cut it.
void StorePath(lua_State* L, const char* field, int length, const char* text) {
  // snprintf returns the length the full text needs, without the terminator: 4095 still fits the
  // buffer, 4096 means the last character was cut.
  if (length < 0 || length >= kTextSize) return;
  lua_pushstring(L, text);
  // With the new text on top, the old value is at -2 and package at -3; lua_setfield pops the text
  // again.
  lua_setfield(L, -3, field);
}

int LogArgument(lua_State* L, int level) {
  const char* text = luaL_checklstring(L, 2, nullptr);
  // The script's text goes in as an argument, so a percent sign in it is printed and not read as a
  // format.
  Log(level, "%s", text);
  return 0;
}

const luaL_Reg kLoggerFunctions[] = {
    {"error", LuaLogError}, {"warn", LuaLogWarn}, {"info", LuaLogInfo},
    {"debug", LuaLogDebug}, {nullptr, nullptr},
};

}  // namespace

bool Initialize(const char* luaDir, const char* cDir, int logLevel, ScriptPrintFunc print,
                bool openLibs) {
  // Runs before the new threshold and print function are set, so the earlier ones decide whether
  // it shows; at the starting threshold of 2 it does not.
  Log(4, "Initialize BkScript");
  if (g_luaState != nullptr || luaDir == nullptr || cDir == nullptr) return false;
  lua_State* L = luaL_newstate();
  if (L == nullptr) return false;
  g_luaState = L;
  if (openLibs) luaL_openlibs(L);
  g_scriptLogLevel = logLevel;
  g_scriptPrint = print != nullptr ? print : DefaultPrint;
  SetPackagePath(luaDir, cDir);
  luaL_register(L, "logger", kLoggerFunctions);
  // luaL_register leaves the logger table on the stack.
  lua_pop(L, 1);
  return true;
}

void Release() {
  Log(4, "Release BkScript");
  if (g_luaState != nullptr) lua_close(g_luaState);
  g_luaState = nullptr;
}

lua_State* GetLuaState() { return g_luaState; }

void SetPackagePath(const char* luaDir, const char* cDir) {
  lua_State* L = g_luaState;
  if (L == nullptr) return;
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    char text[kTextSize];
    lua_getfield(L, -1, "path");
    if (const char* old = lua_tostring(L, -1)) {
      StorePath(L, "path",
                std::snprintf(text, sizeof text, "%s;%s?.lua;%s?init.lua", old, luaDir, luaDir),
                text);
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, "cpath");
    if (const char* old = lua_tostring(L, -1)) {
      StorePath(L, "cpath", std::snprintf(text, sizeof text, "%s;%s?.so", old, cDir), text);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void Log(int level, const char* format, ...) {
  if (level > g_scriptLogLevel) return;
  char text[kTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_scriptPrint(LevelLabel(level), text);
}

void DefaultPrint(const char* label, const char* text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  WritePrintLine(stdout, local, label, text);
}

void WritePrintLine(std::FILE* out, const std::tm& time, const char* label, const char* text) {
  std::fprintf(out, "%02d:%02d:%02d [%s] %s\n", time.tm_hour, time.tm_min, time.tm_sec, label,
               text);
  // Into a pipe or a file stdio would hold the line until exit, and a killed server lose it.
  std::fflush(out);
}

int LuaLogError(lua_State* L) { return LogArgument(L, 0); }
int LuaLogWarn(lua_State* L) { return LogArgument(L, 1); }
int LuaLogInfo(lua_State* L) { return LogArgument(L, 2); }
int LuaLogDebug(lua_State* L) { return LogArgument(L, 3); }

void DumpStack(const char* title) {
  lua_State* L = g_luaState;
  if (L == nullptr) return;
  const int size = lua_gettop(L);
  if (size == 0) {
    Log(3, "Lua Stack %s: empty", title);
    return;
  }
  std::ostringstream text;
  text << "Lua Stack " << title << ":" << '\n' << std::left << kRule << '\n';
  // With three values the pairs run 3/-1, 2/-2, 1/-3.
  for (int index = size, negative = -1; index >= 1; --index, --negative) {
    text << std::setw(4) << index;
    switch (lua_type(L, index)) {
      case LUA_TSTRING:
        text << std::setw(5) << negative << "'" << lua_tostring(L, index) << "'";
        break;
      case LUA_TBOOLEAN:
        text << std::setw(5) << negative << (lua_toboolean(L, index) ? "true" : "false");
        break;
      case LUA_TNUMBER:
        // lua_tostring would turn the number in its slot into a string, so the dump would change
        // the stack.
        text << std::setw(5) << negative << static_cast<double>(lua_tonumber(L, index));
        break;
      default: text << std::setw(4) << negative << lua_typename(L, lua_type(L, index)); break;
    }
    text << '\n';
  }
  // Log cuts long text, so a deep stack loses its lowest slots and the closing rule.
  Log(3, "%s%s", text.str().c_str(), kRule);
}

bool PushGlobal(const char* dottedName) {
  lua_State* L = g_luaState;
  if (L == nullptr) return false;
  // Walks the name in place: a metamethod may raise a Lua error, whose longjmp would skip the
  // destructors of anything allocated here.
  bool pushed = false;
  for (const char* part = dottedName;;) {
    const char* dot = std::strchr(part, '.');
    const std::size_t length =
        dot != nullptr ? static_cast<std::size_t>(dot - part) : std::strlen(part);
    if (dot == nullptr && length == 0) break;  // a trailing '.' adds no part
    if (!pushed) {
      lua_pushlstring(L, part, length);
      lua_gettable(L, LUA_GLOBALSINDEX);
    } else {
      // Only real tables are entered: a userdata with __index ends the walk.
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
      }
      lua_pushlstring(L, part, length);
      lua_gettable(L, -2);
      // Drops the table just searched, so one value is on the stack between steps: for "a.b", a is
      // pushed, then b takes its place.
      lua_remove(L, -2);
    }
    // The value false counts as found; only nil fails.
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
    pushed = true;
    if (dot == nullptr) break;
    part = dot + 1;
  }
  // Still false only for an empty name, which pushes nothing.
  return pushed;
}

}  // namespace BkScript
