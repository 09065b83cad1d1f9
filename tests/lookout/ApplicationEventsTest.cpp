// The window events the client reacts to, delivered without a window.
#include "Application.h"
#include "LookoutTestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

SDL_Event Key(SDL_Keycode key) {
  // The keycode is the one detail of the key press that the tests fill in; the scancode and
  // modifiers are not set here.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  return e;
}

SDL_Event Focus(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

class ApplicationEventsTest : public ::testing::Test {
protected:
  // gtest builds the fixture, and app with it, before SetUp runs, so app exists before SDL is
  // initialised and is destroyed after SDL_Quit. The event subsystem must be up for the tests that
  // poll the queue.
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
  D3DXVECTOR3 Eye() const {
    D3DXVECTOR3 v;
    app.GetCamera().GetPosition(&v);
    return v;
  }
  Application app{TestSettings()};
};

TEST_F(ApplicationEventsTest, F2TogglesWireFramesAndOtherKeysDoNothing) {
  app.HandleEvent(Key(SDLK_F2));
  EXPECT_TRUE(app.IsWireframeOnly());
  app.HandleEvent(Key(SDLK_w));
  app.HandleEvent(Key(SDLK_F3));
  EXPECT_TRUE(app.IsWireframeOnly());
  app.HandleEvent(Key(SDLK_F2));
  EXPECT_FALSE(app.IsWireframeOnly());
  ExpectVec(Eye(), 0, 0, 0);
  SDL_Event queued;
  // An empty queue shows that neither F2 nor the other keys asked the program to quit.
  EXPECT_EQ(SDL_PollEvent(&queued), 0);
}

TEST_F(ApplicationEventsTest, EscapeQuitsAsTheCloseBoxDoes) {
  app.HandleEvent(Key(SDLK_ESCAPE));
  SDL_Event queued;
  // Escape takes effect through SDL's queue, so the test has to poll for the quit event instead of
  // asking app.
  ASSERT_EQ(SDL_PollEvent(&queued), 1);
  EXPECT_EQ(queued.type, static_cast<Uint32>(SDL_QUIT));
  EXPECT_FALSE(app.IsWireframeOnly());
}

TEST_F(ApplicationEventsTest, WheelWalksTheCameraTwelveUnitsANotchAlongItsLook) {
  app.HandleEvent(Wheel(1));
  ExpectVec(Eye(), 0, 0, 12);
  app.HandleEvent(Wheel(-3));
  // The steps add up: 12 from the first notch, then -3 * 12 = -36, which leaves the eye at -24.
  ExpectVec(Eye(), 0, 0, -24);
}

TEST_F(ApplicationEventsTest, FocusSwitchesInputOnAndOff) {
  EXPECT_FALSE(app.IsActive());
  app.HandleEvent(Focus(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(app.IsActive());
  // A move arrives with the same event type as a focus change, so the active flag has to depend on
  // the window event id.
  app.HandleEvent(Focus(SDL_WINDOWEVENT_MOVED));
  EXPECT_TRUE(app.IsActive());
  app.HandleEvent(Focus(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(app.IsActive());
}

}  // namespace
