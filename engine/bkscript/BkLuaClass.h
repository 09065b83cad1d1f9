#pragma once

#include <lua.hpp>

// Hands program objects to Lua as userdata of a class and recognises them again. A class is a
// metatable in the registry under its name, with "class" (its name) and, for a derived class,
// "parent" (the base class's metatable). Each metatable keeps a weak cache "userdata" from the
// object's address to its userdata, so one object pushed twice is one Lua value while Lua still
// holds it. A userdata holds only the object's address and never owns the object.
namespace BkLuaClass {

// Pushes the class metatable from the registry; raises "<class> missing metatable" when there is
// none.
void PushMetatable(lua_State* L, const char* className);

// Pushes the object's userdata for the class, exactly one value. Raises a Lua error when the
// class has no metatable, so it belongs inside a Lua call (a C function called by Lua); C code
// outside any protected call uses PushObjectProtected, since an unprotected error ends the
// process.
void PushObject(lua_State* L, void* object, const char* className);
// PushObject run protected: true with the userdata pushed, or false with the error message
// pushed, like lua_pcall.
bool PushObjectProtected(lua_State* L, void* object, const char* className);

// Pushes the table field `name` of the table at `tableIndex`, first storing a new weak table of
// the given mode there when the field holds no table. Raw access: metamethods play no part.
void GetSubTable(lua_State* L, int tableIndex, const char* name, const char* mode);
// Pushes a new empty table that is its own metatable with "__mode" set to `mode`.
void PushWeakTable(lua_State* L, const char* mode);

// True when the value at the positive index `arg` is a userdata whose metatable, or one reached
// from it through "parent", has "class" equal to `className` (first 256 characters). Leaves the
// stack as it was and raises no error.
bool IsInstanceOf(lua_State* L, int arg, const char* className);
// IsInstanceOf's walk from the metatable at `metatableIndex` along "parent", however long the
// chain, ending where it loops. `arg` is not read.
bool CheckClass(lua_State* L, int arg, int metatableIndex, const char* className);

}  // namespace BkLuaClass
