/*
 * Binds Window, Button and Edit to a Lua state and checks their constructors, methods and push
 * functions mostly from Lua chunks. Register fills a metatable from the classes' s_methods tables,
 * and a call from Lua then passes through CallMethod, which fetches the table entry and the object
 * and invokes the member function. A base must be registered before its derived classes. A pushed
 * object belongs to Lua, whose collector deletes it through DeleteObject.
 */
#include "BkLuaClass.h"
#include "BkScript.h"
#include "LuaTestState.h"
#include "ScriptClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A registration for the tests: each class's metatable dispatches its own methods and those of
// its bases, with the object removed from the stack, and deletes the object when Lua collects it.
template <class Pushed>
Pushed* CheckObject(lua_State* L) {
  // luaL_checkudata accepts exactly this class's metatable, not that of a base or derived class.
  // That is why inherited methods get separate closures for each pushed class.
  return static_cast<Pushed*>(*static_cast<void**>(luaL_checkudata(L, 1, Pushed::s_className)));
}

template <class Pushed, class Owner>
int CallMethod(lua_State* L) {
  const auto* method =
      static_cast<const ScriptMethod<Owner>*>(lua_touserdata(L, lua_upvalueindex(1)));
  // The stored pointer is first cast to the class it was pushed as, and only then converted to the
  // owner, so the conversion can adjust the address if the base lies elsewhere in the object.
  Owner* object = CheckObject<Pushed>(L);
  // Methods expect their arguments from index 1: in w:SetWidth(5) the 5 moves from slot 2 to slot
  // 1.
  lua_remove(L, 1);
  return (object->*method->function)(L);
}

template <class Pushed, class Owner>
void AddMethods(lua_State* L) {
  for (const ScriptMethod<Owner>* method = Owner::s_methods; method->name != nullptr; ++method) {
    // The closure keeps the entry's address, so the method tables must outlive the Lua state. The
    // const_cast is there because Lua takes a plain void*; CallMethod reads the entry as const.
    lua_pushlightuserdata(L, const_cast<ScriptMethod<Owner>*>(method));
    lua_pushcclosure(L, CallMethod<Pushed, Owner>, 1);
    lua_setfield(L, -2, method->name);
  }
}

template <class Pushed>
int DeleteObject(lua_State* L) {
  delete CheckObject<Pushed>(L);
  return 0;
}

// Owners lists the class itself and all its bases. Their methods go into one flat "__index" table,
// so a method lookup does not follow "parent"; that link serves IsInstanceOf.
template <class Pushed, class... Owners>
void Register(lua_State* L, const char* parent, lua_CFunction constructor) {
  DefineClass(L, Pushed::s_className, parent);
  // DefineClass leaves the stack as it found it, so the metatable is fetched again here.
  luaL_getmetatable(L, Pushed::s_className);
  lua_newtable(L);
  (AddMethods<Pushed, Owners>(L), ...);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, DeleteObject<Pushed>);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
  lua_register(L, (std::string("New") + Pushed::s_className).c_str(), constructor);
}

class ScriptClasses : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(BkScript::Initialize("/srv/", "/srv/", 0, nullptr, true));
    L = BkScript::GetLuaState();
  }
  void TearDown() override { BkScript::Release(); }

  void RegisterAll() {
    // Bases come first because DefineClass looks the parent up in the registry; a parent not yet
    // registered would be nil and the link would be lost.
    Register<Window, Window>(L, nullptr, NewWindow);
    Register<Button, Button, Window>(L, "Window", NewButton);
    Register<Edit, Edit, Button, Window>(L, "Button", NewEdit);
  }

  std::string Run(const std::string& chunk) { return RunLua(L, chunk); }
  std::string Eval(const std::string& expression) { return EvalLua(L, expression); }

  lua_State* L = nullptr;
};

template <class T>
std::vector<std::string> MethodNames() {
  std::vector<std::string> names;
  const ScriptMethod<T>* method = T::s_methods;
  for (; method->name != nullptr; ++method) names.push_back(method->name);
  // The closing entry has neither name nor function. EXPECT is used because ASSERT needs a
  // function that returns void.
  EXPECT_EQ(method->function, nullptr);
  return names;
}

TEST(ScriptClassTables, NamesAndOwnMethodsInOrder) {
  EXPECT_STREQ(Window::s_className, "Window");
  EXPECT_STREQ(Button::s_className, "Button");
  EXPECT_STREQ(Edit::s_className, "Edit");
  using Names = std::vector<std::string>;
  // Each table lists a class's own methods only, so Register has to be told the bases.
  EXPECT_EQ(MethodNames<Window>(), (Names{"GetWidth", "SetWidth", "GetHeight", "SetHeight"}));
  EXPECT_EQ(MethodNames<Button>(), (Names{"GetCaption", "SetCaption"}));
  EXPECT_EQ(MethodNames<Edit>(), (Names{"GetContent", "SetContent"}));
}

TEST_F(ScriptClasses, ConstructorsSetEveryField) {
  RegisterAll();
  ASSERT_EQ(Run("w = NewWindow(640, 480); b = NewButton('ok', 80, 24); "
                "e = NewEdit('abc', 100, 20)"),
            "");
  EXPECT_EQ(Eval("w:GetWidth() .. 'x' .. w:GetHeight()"), "640x480");
  EXPECT_EQ(Eval("b:GetCaption() .. ',' .. b:GetWidth() .. 'x' .. b:GetHeight()"), "ok,80x24");
  // NewEdit takes no caption, and the inherited one then reads as the word "empty".
  EXPECT_EQ(Eval("e:GetCaption() .. ',' .. e:GetContent() .. ',' .. e:GetWidth() .. 'x' .. "
                 "e:GetHeight()"),
            "empty,abc,100x20");
}

TEST_F(ScriptClasses, SettersStoreTheirArgument) {
  RegisterAll();
  ASSERT_EQ(Run("w = NewWindow(1, 2); b = NewButton('ok', 1, 2); e = NewEdit('abc', 1, 2)"), "");
  // Lua's usual conversions apply: '12' is stored as a number and 15 as text. The string with an
  // embedded zero keeps its length of 3, so it is not cut at the zero. The rows build on each
  // other: the last still finds the "a" of the content set two rows earlier.
  struct Case {
    const char* chunk;
    const char* expression;
    const char* value;
  } cases[] = {
      {"w:SetWidth('12')", "w:GetWidth()", "12"},
      {"w:SetHeight(-7)", "w:GetHeight()", "-7"},
      {"b:SetCaption('go')", "b:GetCaption()", "go"},
      {"b:SetCaption(15)", "b:GetCaption()", "15"},
      {"e:SetContent('a\\0b')", "#e:GetContent()", "3"},
      {"e:SetCaption('typed')", "e:GetCaption()", "typed"},
      {"e:SetWidth(300)", "e:GetWidth() .. e:GetContent():sub(1, 1)", "300a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.chunk), "") << c.chunk;
    EXPECT_EQ(Eval(c.expression), c.value) << c.chunk;
  }
}

TEST_F(ScriptClasses, BadArgumentsRaiseAndChangeNothing) {
  RegisterAll();
  ASSERT_EQ(Run("w = NewWindow(1, 2); b = NewButton('ok', 1, 2)"), "");
  struct Case {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"w:SetWidth({})", "number expected, got table"},
      {"w:SetHeight()", "number expected, got no value"},
      {"b:SetCaption({})", "string expected, got table"},
      {"NewWindow('wide', 2)", "bad argument #1 to 'NewWindow' (number expected, got string)"},
      {"NewButton('c', 1)", "bad argument #3 to 'NewButton' (number expected, got no value)"},
      {"NewEdit(nil, 1, 2)", "bad argument #1 to 'NewEdit' (string expected, got nil)"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(c.chunk);
    // Only a part is compared, because the full message also carries the position in the chunk.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << ": " << error;
  }
  EXPECT_EQ(Eval("w:GetWidth() .. 'x' .. w:GetHeight() .. b:GetCaption()"), "1x2ok");
  // Only the two objects made above were pushed.
  EXPECT_EQ(CachedObjects(L, "Window"), 1);
  // The failed constructor calls added nothing to the caches.
  EXPECT_EQ(CachedObjects(L, "Button"), 1);
  EXPECT_EQ(CachedObjects(L, "Edit"), 0);
}

TEST_F(ScriptClasses, ConstructorWithoutMetatableRaisesThePushError) {
  lua_register(L, "NewWindow", NewWindow);
  lua_register(L, "NewEdit", NewEdit);
  EXPECT_EQ(Run("local w = NewWindow(1, 2)"), "test:1: Window missing metatable");
  EXPECT_EQ(Run("\nlocal e = NewEdit('abc', 1, 2)"), "test:2: Edit missing metatable");
}

TEST_F(ScriptClasses, PushFunctionsUseTheirClassAndTheCache) {
  RegisterAll();
  // These are not deleted here: once pushed, their metatables' "__gc" does it.
  auto* window = new Window(1, 2);
  auto* button = new Button("b", 1, 2);
  auto* edit = new Edit("e", 1, 2);
  PushWindow(L, window);  // 1
  PushButton(L, button);  // 2
  PushEdit(L, edit);      // 3
  // Must return the cached userdata. A second one for the same object would make the collector
  // delete it twice.
  PushEdit(L, edit);      // 4
  EXPECT_TRUE(lua_rawequal(L, 3, 4));
  struct Case {
    int arg;
    const char* className;
    bool expected;
  } cases[] = {
      {1, "Window", true}, {1, "Button", false}, {2, "Button", true}, {2, "Window", true},
      {2, "Edit", false},  {3, "Edit", true},    {3, "Button", true}, {3, "Window", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BkLuaClass::IsInstanceOf(L, c.arg, c.className), c.expected)
        << c.arg << " " << c.className;
  }
  // Takes slot 4 off the stack and names it, the same userdata as in slot 3.
  lua_setglobal(L, "e");
  EXPECT_EQ(Eval("e:GetContent() .. e:GetCaption()"), "eempty");
}

}  // namespace
