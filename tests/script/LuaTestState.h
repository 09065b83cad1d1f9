#pragma once

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>

// Runs a chunk named "test"; the error message, or "" when it succeeded. The stack is left as
// found.
inline std::string RunLua(lua_State* L, const std::string& chunk) {
  const int top = lua_gettop(L);
  std::string error;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 ||
      lua_pcall(L, 0, 0, 0) != 0) {
    error = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return error;
}

// The part of a class registration the binding reads: the registry metatable with "class" and,
// for a derived class, "parent".
inline void DefineClass(lua_State* L, const char* name, const char* parent = nullptr) {
  luaL_newmetatable(L, name);
  lua_pushstring(L, name);
  lua_setfield(L, -2, "class");
  if (parent != nullptr) {
    luaL_getmetatable(L, parent);
    lua_setfield(L, -2, "parent");
  }
  lua_pop(L, 1);
}

// A state of its own with the standard libraries, closed after each test.
class LuaTestState : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
  }
  void TearDown() override { lua_close(L); }

  std::string RunChunk(const std::string& chunk) { return RunLua(L, chunk); }
  void DefineClass(const char* name, const char* parent = nullptr) {
    ::DefineClass(L, name, parent);
  }

  lua_State* L = nullptr;
};
