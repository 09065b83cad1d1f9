/*
 * Checks how BkLuaClass wraps object addresses as Lua userdata and how it decides class
 * membership. A class is a registry metatable with a "class" name and perhaps a "parent" table.
 * PushObject keeps each wrapper in the class's weak "userdata" table, so an address yields the
 * same wrapper for as long as that wrapper lives. The tests address values by stack slot, so a
 * push added before a check moves the slots after it.
 */
#include "BkLuaClass.h"
#include "LuaTestState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pushes the test's object for the class named by argument 1, from inside a Lua call.
int g_object = 0;
int PushTestObject(lua_State* L) {
  BkLuaClass::PushObject(L, &g_object, luaL_checkstring(L, 1));
  return 1;
}

class LuaClass : public LuaTestState {
protected:
  // Pushes the class's cache table (nil before its first push).
  void PushCache(const char* className) {
    // The class must be defined already: indexing a nil here would raise an error outside any
    // protected call.
    lua_getfield(L, LUA_REGISTRYINDEX, className);
    lua_getfield(L, -1, "userdata");
    lua_remove(L, -2);
  }

  int CacheEntries(const char* className) { return CachedObjects(L, className); }
};

TEST_F(LuaClass, SameObjectTwiceGivesTheSameUserdata) {
  DefineClass("Window");
  int window = 0;
  BkLuaClass::PushObject(L, &window, "Window");
  ASSERT_EQ(lua_gettop(L), 1);
  BkLuaClass::PushObject(L, &window, "Window");
  ASSERT_EQ(lua_gettop(L), 2);
  EXPECT_TRUE(lua_rawequal(L, 1, 2));
  ASSERT_EQ(lua_type(L, 1), LUA_TUSERDATA);
  // The userdata holds just the address; the object itself is not copied into Lua.
  EXPECT_EQ(lua_objlen(L, 1), sizeof(void*));
  EXPECT_EQ(*static_cast<void**>(lua_touserdata(L, 1)), &window);
  lua_getmetatable(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, "Window");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  EXPECT_EQ(CacheEntries("Window"), 1);
}

TEST_F(LuaClass, FirstPushCreatesTheWeakCacheAndLaterPushesReuseIt) {
  DefineClass("Window");
  PushCache("Window");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  int first = 0;
  int second = 0;
  BkLuaClass::PushObject(L, &first, "Window");
  PushCache("Window");  // slot 2
  ASSERT_TRUE(lua_istable(L, 2));
  // The cache is its own metatable, so "__mode" sits among its entries. With "v" its values are
  // weak, and being cached does not keep a userdata alive.
  lua_getmetatable(L, 2);
  EXPECT_TRUE(lua_rawequal(L, -1, 2));
  lua_getfield(L, 2, "__mode");
  EXPECT_STREQ(lua_tostring(L, -1), "v");
  BkLuaClass::PushObject(L, &second, "Window");
  PushCache("Window");
  EXPECT_TRUE(lua_rawequal(L, -1, 2));
  EXPECT_EQ(CacheEntries("Window"), 2);
}

// Each class has a cache of its own, so one address, such as that of a base at the start of its
// derived object, can carry two classes at once.
TEST_F(LuaClass, SameAddressForTwoClassesGivesTwoUserdata) {
  DefineClass("Window");
  DefineClass("Button");
  int object = 0;
  BkLuaClass::PushObject(L, &object, "Window");
  BkLuaClass::PushObject(L, &object, "Button");
  EXPECT_FALSE(lua_rawequal(L, 1, 2));
  EXPECT_TRUE(BkLuaClass::IsInstanceOf(L, 1, "Window"));
  EXPECT_TRUE(BkLuaClass::IsInstanceOf(L, 2, "Button"));
  EXPECT_EQ(CacheEntries("Window"), 1);
  EXPECT_EQ(CacheEntries("Button"), 1);
}

TEST_F(LuaClass, CollectedUserdataIsMadeAnewWhileAHeldOneStays) {
  DefineClass("Window");
  int dropped = 0;
  int held = 0;
  // Marks the dropped object's userdata through its environment, which a new userdata lacks.
  BkLuaClass::PushObject(L, &dropped, "Window");
  lua_newtable(L);
  // One copy becomes the userdata's environment, the other a global. The global keeps the mark
  // alive, so its address cannot be reused and match by accident later.
  lua_pushvalue(L, -1);
  lua_setglobal(L, "mark");
  lua_setfenv(L, -2);
  // Drops the last strong reference to this userdata; the cache alone does not save it from the
  // collection below.
  lua_pop(L, 1);
  BkLuaClass::PushObject(L, &held, "Window");
  lua_setglobal(L, "held");
  EXPECT_EQ(CacheEntries("Window"), 2);

  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(CacheEntries("Window"), 1);

  BkLuaClass::PushObject(L, &dropped, "Window");
  lua_getfenv(L, -1);
  lua_getglobal(L, "mark");
  // Environments are compared because the address of a new userdata proves nothing: the allocator
  // may hand out the same memory again.
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  BkLuaClass::PushObject(L, &held, "Window");
  lua_getglobal(L, "held");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST_F(LuaClass, MissingMetatableRaisesWithThePosition) {
  lua_register(L, "push", PushTestObject);
  EXPECT_EQ(RunChunk("local a = 1\nreturn push('Window')"), "test:2: Window missing metatable");
  // A registry value that is not a table counts as a missing metatable too.
  lua_pushinteger(L, 3);
  lua_setfield(L, LUA_REGISTRYINDEX, "Number");
  EXPECT_EQ(RunChunk("return push('Number')"), "test:1: Number missing metatable");
}

TEST_F(LuaClass, ProtectedPushReportsFailureFromPlainCode) {
  // Occupies slot 1, to show that a failed push adds just its message and leaves what lies below.
  // No Lua code is running, so the message has no position in front.
  lua_pushinteger(L, 1);
  EXPECT_FALSE(BkLuaClass::PushObjectProtected(L, &g_object, "Window"));
  ASSERT_EQ(lua_gettop(L), 2);
  EXPECT_STREQ(lua_tostring(L, -1), "Window missing metatable");
  lua_settop(L, 1);

  DefineClass("Window");
  ASSERT_TRUE(BkLuaClass::PushObjectProtected(L, &g_object, "Window"));
  ASSERT_EQ(lua_gettop(L), 2);
  // An ordinary push finds the userdata made by the protected one: both use the same cache.
  BkLuaClass::PushObject(L, &g_object, "Window");
  EXPECT_TRUE(lua_rawequal(L, 2, 3));
}

TEST_F(LuaClass, InstanceOfFollowsTheParentChain) {
  DefineClass("Window");
  DefineClass("Button", "Window");
  DefineClass("Edit", "Button");
  DefineClass("Label");
  int edit = 0;
  int button = 0;
  BkLuaClass::PushObject(L, &edit, "Edit");      // 1
  BkLuaClass::PushObject(L, &button, "Button");  // 2
  lua_pushinteger(L, 7);                         // 3
  lua_pushstring(L, "Edit");                     // 4
  lua_pushlightuserdata(L, &edit);               // 5
  lua_getfield(L, LUA_REGISTRYINDEX, "Edit");    // 6: a table, not a userdata
  lua_newuserdata(L, 4);                         // 7: no metatable
  // "Edi" and "EditX" show that names must match whole, not by prefix. Arguments 3 to 8 hold no
  // class object, and 8 lies beyond the top of the stack; each gives false instead of an error.
  struct Case {
    int arg;
    const char* className;
    bool expected;
  } cases[] = {
      {1, "Edit", true},  {1, "Button", true},  {1, "Window", true},  {1, "Label", false},
      {1, "Edi", false},  {1, "EditX", false},  {2, "Button", true},  {2, "Window", true},
      {2, "Edit", false}, {3, "Window", false}, {4, "Edit", false},   {5, "Edit", false},
      {6, "Edit", false}, {7, "Window", false}, {8, "Window", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BkLuaClass::IsInstanceOf(L, c.arg, c.className), c.expected)
        << c.arg << " " << c.className;
    // The walk up the parents must leave no value behind, or the later argument numbers would go
    // wrong.
    EXPECT_EQ(lua_gettop(L), 7);
  }
}

TEST_F(LuaClass, ClassNamesCompareOverTheirFirst256Characters) {
  const std::string prefix(256, 'w');
  DefineClass((prefix + "Long").c_str());
  lua_getfield(L, LUA_REGISTRYINDEX, (prefix + "Long").c_str());
  lua_pushinteger(L, 42);
  lua_setfield(L, -2, "parent");  // no table: the chain ends
  lua_pop(L, 1);
  BkLuaClass::PushObject(L, &g_object, (prefix + "Long").c_str());
  // Both names start with the same 256 characters, so "Long" and "Other" are never compared. The
  // name below differs in its 256th character and does not match.
  EXPECT_TRUE(BkLuaClass::IsInstanceOf(L, 1, (prefix + "Other").c_str()));
  EXPECT_FALSE(BkLuaClass::IsInstanceOf(L, 1, (std::string(255, 'w') + "x").c_str()));
}

TEST_F(LuaClass, NumericClassNameAndLoopingParentChain) {
  DefineClass("Loop");
  lua_getfield(L, LUA_REGISTRYINDEX, "Loop");
  lua_pushinteger(L, 42);
  // The "class" field decides, not the registry key: the number 42 compares as the text "42", and
  // "Loop" no longer matches.
  lua_setfield(L, -2, "class");
  lua_pushvalue(L, -1);
  // The class becomes its own parent, so the search for "Loop" has to notice the cycle to end.
  lua_setfield(L, -2, "parent");
  lua_pop(L, 1);
  BkLuaClass::PushObject(L, &g_object, "Loop");
  EXPECT_TRUE(BkLuaClass::IsInstanceOf(L, 1, "42"));
  EXPECT_FALSE(BkLuaClass::IsInstanceOf(L, 1, "Loop"));
  EXPECT_EQ(lua_gettop(L), 1);
}

// Classes C0 <- C1 <- ... <- C(length-1): each one's "parent" is the one before; with a loop,
// C0's parent is C(loopStart). Pushes an object of the last class.
void PushObjectOfChain(lua_State* L, int length, int loopStart) {
  for (int i = 0; i < length; ++i) {
    const std::string name = "C" + std::to_string(i);
    DefineClass(L, name.c_str(), i > 0 ? ("C" + std::to_string(i - 1)).c_str() : nullptr);
  }
  // The loop is closed after all classes exist, since C(loopStart) is defined later than C0 unless
  // it is C0 itself.
  if (loopStart >= 0) {
    luaL_getmetatable(L, "C0");
    luaL_getmetatable(L, ("C" + std::to_string(loopStart)).c_str());
    lua_setfield(L, -2, "parent");
    lua_pop(L, 1);
  }
  BkLuaClass::PushObject(L, &g_object, ("C" + std::to_string(length - 1)).c_str());
}

TEST_F(LuaClass, ParentChainsOfAnyLengthAreWalkedAndLoopsEnd) {
  // With length 7 and loop start 3 the walk goes C6, C5, ... C0, then C3, C2 and so on: "C0" is
  // found on the way down, while "Other" ends only through loop detection. The loop may span the
  // whole chain (19999) or a single class (0). A length of 20000 exposes a walk that uses up stack
  // for each class.
  struct Case {
    int length;
    int loopStart;  // -1: no loop
    const char* className;
    bool expected;
  } cases[] = {
      {20000, -1, "C0", true},    {20000, -1, "C19999", true}, {20000, -1, "Other", false},
      {20000, 0, "C0", true},     {20000, 0, "Other", false},  {20000, 19999, "Other", false},
      {20000, 19999, "C0", true}, {7, 3, "C0", true},          {7, 3, "Other", false},
      {1, 0, "Other", false},     {2, 1, "C0", true},          {2, 0, "Other", false},
  };
  for (const Case& c : cases) {
    // Each case needs a new state: DefineClass without a parent leaves the "parent" of an existing
    // metatable in place, so C0 would keep the loop of an earlier case.
    LuaTestState::TearDown();
    LuaTestState::SetUp();
    PushObjectOfChain(L, c.length, c.loopStart);
    EXPECT_EQ(BkLuaClass::IsInstanceOf(L, 1, c.className), c.expected)
        << c.length << " " << c.loopStart << " " << c.className;
    EXPECT_EQ(lua_gettop(L), 1);
  }
}

TEST_F(LuaClass, SubTableIsKeptWhenATableAndReplacedOtherwise) {
  lua_newtable(L);  // 1
  lua_newtable(L);
  lua_setfield(L, 1, "kept");
  lua_pushinteger(L, 5);
  lua_setfield(L, 1, "clobbered");

  BkLuaClass::GetSubTable(L, 1, "kept", "k");
  ASSERT_EQ(lua_gettop(L), 2);
  lua_getfield(L, 1, "kept");
  EXPECT_TRUE(lua_rawequal(L, 2, 3));
  // The mode argument applies to newly made tables only; an existing one gets no metatable.
  EXPECT_EQ(lua_getmetatable(L, 2), 0);
  lua_settop(L, 1);

  for (const char* name : {"clobbered", "absent"}) {
    // The table is given as -1, which stops meaning the same slot once something is pushed, so the
    // index has to be resolved first. The new table is stored under the name and is its own
    // metatable.
    BkLuaClass::GetSubTable(L, -1, name, "k");
    ASSERT_EQ(lua_gettop(L), 2) << name;
    ASSERT_TRUE(lua_istable(L, 2)) << name;
    lua_getfield(L, 1, name);
    EXPECT_TRUE(lua_rawequal(L, 2, 3)) << name;
    lua_getmetatable(L, 2);
    EXPECT_TRUE(lua_rawequal(L, 2, 4)) << name;
    lua_getfield(L, 2, "__mode");
    EXPECT_STREQ(lua_tostring(L, -1), "k") << name;
    lua_settop(L, 1);
  }
}

}  // namespace
