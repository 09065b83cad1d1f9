#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

// Runs a chunk named "test"; the error message, or "" when it succeeded. The stack is left as
// found.
inline std::string RunLua(lua_State* L, const std::string& chunk) {
  const int top = lua_gettop(L);
  std::string error;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    error = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return error;
}

// tostring of an expression's value, or the error it raised.
inline std::string EvalLua(lua_State* L, const std::string& expression) {
  const int top = lua_gettop(L);
  const std::string chunk = "return tostring(" + expression + ")";
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") == 0) lua_pcall(L, 0, 1, 0);
  const std::string value = lua_tostring(L, -1);
  lua_settop(L, top);
  return value;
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

// How many objects the class's cache holds (its other key is its own "__mode").
inline int CachedObjects(lua_State* L, const char* className) {
  const int top = lua_gettop(L);
  int entries = 0;
  lua_getfield(L, LUA_REGISTRYINDEX, className);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "userdata");
    if (lua_istable(L, -1)) {
      for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
        if (lua_type(L, -2) == LUA_TLIGHTUSERDATA) ++entries;
      }
    }
  }
  lua_settop(L, top);
  return entries;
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
