#pragma once

#include <lua.hpp>
#include <string>

// Three small classes prepared for scripts: the methods each class offers, a Lua constructor and
// a push function per class. A registration (class metatables under `s_className` with "class"
// and "parent", dispatch from `s_methods`, globals bound to the constructors) makes them
// reachable from scripts.

// A method scripts may call. The dispatcher removes the object from the stack first, so
// argument 1 is the first argument after the object; the result is the number of values pushed.
template <class T>
struct ScriptMethod {
  const char* name;
  int (T::*function)(lua_State* L);
};

class Window {
public:
  Window(int width, int height);
  virtual ~Window() = default;

  int GetWidth(lua_State* L);
  int SetWidth(lua_State* L);
  int GetHeight(lua_State* L);
  int SetHeight(lua_State* L);

  static const char* s_className;
  // The class's own methods, ended by two nulls.
  static const ScriptMethod<Window> s_methods[];

private:
  int m_width;
  int m_height;
};

class Button : public Window {
public:
  Button(const char* caption, int width, int height);

  int GetCaption(lua_State* L);
  int SetCaption(lua_State* L);

  static const char* s_className;
  static const ScriptMethod<Button> s_methods[];

private:
  std::string m_caption;
};

class Edit : public Button {
public:
  // The caption is always "empty".
  Edit(const char* content, int width, int height);

  int GetContent(lua_State* L);
  int SetContent(lua_State* L);

  static const char* s_className;
  static const ScriptMethod<Edit> s_methods[];

private:
  std::string m_content;
};

// Constructors for scripts: NewWindow(width, height), NewButton(caption, width, height),
// NewEdit(content, width, height); each returns the new object's userdata. A bad argument or a
// class without metatable raises a Lua error before anything is created.
int NewWindow(lua_State* L);
int NewButton(lua_State* L);
int NewEdit(lua_State* L);

// Push an object as its class (BkLuaClass::PushObject), inside a Lua call.
void PushWindow(lua_State* L, Window* object);
void PushButton(lua_State* L, Button* object);
void PushEdit(lua_State* L, Edit* object);
