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

// True when "class" of the metatable at `index` (raw) is a string or number equal to className.
bool HasClassName(lua_State* L, int index, const char* className) {
  lua_pushliteral(L, "class");
  lua_rawget(L, index);
  const bool same =
      lua_isstring(L, -1) && std::strncmp(className, lua_tostring(L, -1), kClassNameLimit) == 0;
  lua_pop(L, 1);
  return same;
}

// Replaces the metatable at `index` with its raw "parent", whatever that holds.
void ReplaceWithParent(lua_State* L, int index) {
  lua_pushliteral(L, "parent");
  lua_rawget(L, index);
  lua_replace(L, index);
}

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
  // A failing check prints this expression as written.
  // clang-format off
  assert(arg>0);
  // clang-format on
  // Index 0 and pseudo-indices are no stack slots.
  if (arg <= 0) return false;
  if (!lua_isuserdata(L, arg) || !lua_getmetatable(L, arg)) return false;
  const bool result = CheckClass(L, arg, lua_gettop(L), className);
  lua_pop(L, 1);
  return result;
}

bool CheckClass(lua_State* L, int, int metatableIndex, const char* className) {
  metatableIndex = AbsoluteIndex(L, metatableIndex);
  if (!lua_istable(L, metatableIndex) || !lua_checkstack(L, 3)) return false;
  const int top = lua_gettop(L);
  const int current = top + 1;
  const int laggard = top + 2;
  lua_pushvalue(L, metatableIndex);
  lua_pushvalue(L, metatableIndex);
  // The chain is walked, not recursed, so its length is no limit. The laggard follows at half
  // speed: on a chain that loops, the walk meets it again after it has seen every class.
  bool found = false;
  for (bool moveLaggard = false;; moveLaggard = !moveLaggard) {
    if (HasClassName(L, current, className)) {
      found = true;
      break;
    }
    ReplaceWithParent(L, current);
    if (!lua_istable(L, current)) break;
    if (moveLaggard) ReplaceWithParent(L, laggard);
    if (lua_rawequal(L, current, laggard)) break;
  }
  lua_settop(L, top);
  return found;
}

}  // namespace BkLuaClass
