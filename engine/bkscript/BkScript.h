#pragma once

#include <cstdio>
#include <ctime>
#include <lua.hpp>

// The program's Lua host: one process-wide Lua 5.1 state, its module search paths, a global
// `logger` table for scripts and a small logging channel of its own (levels 0 ERROR to 4 TRACE,
// printed when not above the threshold), separate from the program's loggers.
namespace BkScript {

using ScriptPrintFunc = void (*)(const char* label, const char* text);

// Creates the state. False, changing nothing, when a state exists already or a directory is
// null. Both directories are inserted into the search paths as given, so they end with '/'.
// A null `print` selects DefaultPrint. Without the standard libraries there is no `package`
// table and the search paths are left alone.
bool Initialize(const char* luaDir, const char* cDir, int logLevel, ScriptPrintFunc print,
                bool openLibs);
// Closes the state; the threshold and the print function stay for a later Initialize.
void Release();
// The state, or null when none exists.
lua_State* GetLuaState();

// Appends luaDir's "?.lua" and "?init.lua" to package.path and cDir's "?.so" to package.cpath.
// A path that would not fit in 4095 characters is left as it was; without a state or a
// `package` table nothing changes.
void SetPackagePath(const char* luaDir, const char* cDir);

// printf-style; the text is cut to 4095 characters. Nothing happens when `level` is above the
// threshold.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes "HH:MM:SS [label] text\n" with the local time to standard output.
void DefaultPrint(const char* label, const char* text);
// DefaultPrint's line for a given time and stream; the stream is flushed after the line.
void WritePrintLine(std::FILE* out, const std::tm& time, const char* label, const char* text);

// The functions of the `logger` table; scripts call them with a colon, so the text is argument 2.
int LuaLogError(lua_State* L);
int LuaLogWarn(lua_State* L);
int LuaLogInfo(lua_State* L);
int LuaLogDebug(lua_State* L);

// Logs the state's stack, top first, at level 3. Nothing without a state.
void DumpStack(const char* title);
// Pushes the value at a dotted path of globals ("config.server.port"); every step after the
// first honours metamethods. False, with the stack as before, when a step is not a table, a
// value is nil or there is no state.
bool PushGlobal(const char* dottedName);

}  // namespace BkScript
