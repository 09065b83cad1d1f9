/*
 * Answers key and cursor queries from SDL's current state, which is only as fresh as the last time
 * SDL's events were pumped.
 */
#include "SdlInput.h"

#include <SDL2/SDL.h>

bool SdlInput::IsHeld(InputKey key) const {
  // The mouse button has no scancode, so it is answered before the keyboard lookup.
  if (key == InputKey::RightButton)
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
  SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
  switch (key) {
    case InputKey::W: code = SDL_SCANCODE_W; break;
    case InputKey::S: code = SDL_SCANCODE_S; break;
    case InputKey::A: code = SDL_SCANCODE_A; break;
    case InputKey::D: code = SDL_SCANCODE_D; break;
    case InputKey::J: code = SDL_SCANCODE_J; break;
    case InputKey::K: code = SDL_SCANCODE_K; break;
    case InputKey::RightButton: break;
  }
  // Scancodes name key positions, so the movement keys stay in place on other keyboard layouts.
  return SDL_GetKeyboardState(nullptr)[code] != 0;
}

POINT SdlInput::GetCursor() const {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);  // already relative to the window's client area
  return POINT{x, y};
}
