// The small rules of the client's window and main loop.
#pragma once

#include <cstdint>

// The client area: seven tenths of the screen's width and eight tenths of its height, each
// divided first.
inline void ClientAreaSize(int screenWidth, int screenHeight, int* width, int* height) {
  *width = screenWidth / 10 * 7;
  *height = screenHeight / 10 * 8;
}

// Network and input passes run at most once per 20 ms. The difference is unsigned, so a wall
// clock set back makes the next pass due at once.
inline bool IsNetworkPassDue(uint64_t nowMs, uint64_t lastMs) { return nowMs - lastMs >= 20; }

// How far the camera walks for a wheel delta (120 per notch): 12 units per notch, forwards when
// the wheel turns away from the user.
inline float WheelWalkUnits(int delta) { return static_cast<float>(delta / 500.0 * 50.0); }
