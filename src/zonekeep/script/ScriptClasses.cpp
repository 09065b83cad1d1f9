/*
 * Lets Lua code create window, button and edit objects and read or change their fields. A
 * constructor function reads its arguments from the Lua stack, NewObject makes the object once the
 * class's metatable is known to exist, and the matching push function hands it over under its
 * class name. Accessors return the number of results they pushed: 1 for a getter, 0 for a setter.
 */
#include "ScriptClasses.h"

#include "BkLuaClass.h"

namespace {

// Does not return when the argument is no number: Lua raises an error. A numeric string such as
// "12" is converted.
int CheckInt(lua_State* L, int arg) { return static_cast<int>(luaL_checkinteger(L, arg)); }

std::string CheckText(lua_State* L, int arg) {
  std::size_t length = 0;
  // The check may raise, so it runs before the std::string exists. The length goes along to keep
  // embedded zero bytes.
  const char* text = luaL_checklstring(L, arg, &length);
  return std::string(text, length);
}

// Lua errors unwind with longjmp, so nothing with a destructor may live across them here. The
// class is checked before the object exists, so a missing metatable raises the push's
// error without leaving an object nobody can delete.
template <class T, class... Args>
int NewObject(lua_State* L, void (*push)(lua_State*, T*), const Args&... args) {
  BkLuaClass::PushMetatable(L, T::s_className);
  // The metatable was pushed only for the check; popping it leaves the stack as it was.
  lua_pop(L, 1);
  push(L, new T(args...));
  return 1;
}

}  // namespace

const char* Window::s_className = "Window";
const ScriptMethod<Window> Window::s_methods[] = {
    {"GetWidth", &Window::GetWidth},
    {"SetWidth", &Window::SetWidth},
    {"GetHeight", &Window::GetHeight},
    {"SetHeight", &Window::SetHeight},
    {nullptr, nullptr},
};

Window::Window(int width, int height) : m_width(width), m_height(height) {}

int Window::GetWidth(lua_State* L) {
  lua_pushinteger(L, m_width);
  return 1;
}

int Window::SetWidth(lua_State* L) {
  m_width = CheckInt(L, 1);
  return 0;
}

int Window::GetHeight(lua_State* L) {
  lua_pushinteger(L, m_height);
  return 1;
}

int Window::SetHeight(lua_State* L) {
  m_height = CheckInt(L, 1);
  return 0;
}

const char* Button::s_className = "Button";
const ScriptMethod<Button> Button::s_methods[] = {
    {"GetCaption", &Button::GetCaption},
    {"SetCaption", &Button::SetCaption},
    {nullptr, nullptr},
};

Button::Button(const char* caption, int width, int height)
    : Window(width, height), m_caption(caption) {}

int Button::GetCaption(lua_State* L) {
  lua_pushlstring(L, m_caption.data(), m_caption.size());
  return 1;
}

int Button::SetCaption(lua_State* L) {
  // A bad argument raises before the assignment, so the old caption stays.
  m_caption = CheckText(L, 1);
  return 0;
}

const char* Edit::s_className = "Edit";
const ScriptMethod<Edit> Edit::s_methods[] = {
    {"GetContent", &Edit::GetContent},
    {"SetContent", &Edit::SetContent},
    {nullptr, nullptr},
};

// The inherited caption starts as "empty", whatever the content, and SetCaption can still change
// it.
Edit::Edit(const char* content, int width, int height)
    : Button("empty", width, height), m_content(content) {}

int Edit::GetContent(lua_State* L) {
  lua_pushlstring(L, m_content.data(), m_content.size());
  return 1;
}

int Edit::SetContent(lua_State* L) {
  m_content = CheckText(L, 1);
  return 0;
}

int NewWindow(lua_State* L) {
  const int width = CheckInt(L, 1);
  const int height = CheckInt(L, 2);
  return NewObject(L, PushWindow, width, height);
}

int NewButton(lua_State* L) {
  // Kept as a plain pointer because the integer checks below may still raise. Without a length,
  // the caption ends at the first zero byte.
  const char* caption = luaL_checklstring(L, 1, nullptr);
  const int width = CheckInt(L, 2);
  const int height = CheckInt(L, 3);
  return NewObject(L, PushButton, caption, width, height);
}

int NewEdit(lua_State* L) {
  const char* content = luaL_checklstring(L, 1, nullptr);
  const int width = CheckInt(L, 2);
  const int height = CheckInt(L, 3);
  return NewObject(L, PushEdit, content, width, height);
}

void PushWindow(lua_State* L, Window* object) {
  BkLuaClass::PushObject(L, object, Window::s_className);
}

void PushButton(lua_State* L, Button* object) {
  BkLuaClass::PushObject(L, object, Button::s_className);
}

void PushEdit(lua_State* L, Edit* object) { BkLuaClass::PushObject(L, object, Edit::s_className); }
