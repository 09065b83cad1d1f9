#include "BkLuaClass.h"

#include <cassert>
#include <cstring>

namespace BkLuaClass {

namespace {

// Class names are compared over this many characters at most.
constexpr std::size_t kClassNameLimit = 256;

int AbsoluteIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

struct PushRequest {
  void* object;
  const char* className;
};

int PushRequested(lua_State* L) {
  const auto* request = static_cast<const PushRequest*>(lua_touserdata(L, 1));
  PushObject(L, request->object, request->className);
  return 1;
}

}  // namespace

void PushMetatable(lua_State* L, const char* className) {
  lua_getfield(L, LUA_REGISTRYINDEX, className);
  // Anything but a table would be indexed as one below.
  if (!lua_istable(L, -1)) luaL_error(L, "%s missing metatable", className);
}

void PushObject(lua_State* L, void* object, const char* className) {
  PushMetatable(L, className);
  const int metatable = lua_gettop(L);
  GetSubTable(L, metatable, "userdata", "v");
  lua_pushlightuserdata(L, object);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    luaL_checkstack(L, 3, nullptr);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = object;
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, -2);
  }
  lua_replace(L, metatable);
  lua_settop(L, metatable);
}

bool PushObjectProtected(lua_State* L, void* object, const char* className) {
  PushRequest request{object, className};
  lua_pushcfunction(L, PushRequested);
  lua_pushlightuserdata(L, &request);
  return lua_pcall(L, 1, 1, 0) == 0;
}

void GetSubTable(lua_State* L, int tableIndex, const char* name, const char* mode) {
  tableIndex = AbsoluteIndex(L, tableIndex);
  lua_pushstring(L, name);
  lua_rawget(L, tableIndex);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  PushWeakTable(L, mode);
  lua_pushstring(L, name);
  lua_pushvalue(L, -2);
  lua_rawset(L, tableIndex);
}

void PushWeakTable(lua_State* L, const char* mode) {
  lua_newtable(L);
  lua_pushstring(L, mode);
  lua_setfield(L, -2, "__mode");
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
}

bool IsInstanceOf(lua_State* L, int arg, const char* className) {
  assert(arg>0);
  // Index 0 and pseudo-indices are no stack slots.
  if (arg <= 0) return false;
  if (!lua_isuserdata(L, arg) || !lua_getmetatable(L, arg)) return false;
  const bool result = CheckClass(L, arg, lua_gettop(L), className);
  lua_pop(L, 1);
  return result;
}

bool CheckClass(lua_State* L, int arg, int metatableIndex, const char* className) {
  metatableIndex = AbsoluteIndex(L, metatableIndex);
  // A "parent" chain that loops ends here once the stack cannot grow.
  if (!lua_istable(L, metatableIndex) || !lua_checkstack(L, 2)) return false;
  lua_pushliteral(L, "class");
  lua_rawget(L, metatableIndex);
  const bool same =
      lua_isstring(L, -1) && std::strncmp(className, lua_tostring(L, -1), kClassNameLimit) == 0;
  lua_pop(L, 1);
  if (same) return true;
  lua_pushliteral(L, "parent");
  lua_rawget(L, metatableIndex);
  const bool result = lua_istable(L, -1) && CheckClass(L, arg, lua_gettop(L), className);
  lua_pop(L, 1);
  return result;
}

}  // namespace BkLuaClass
