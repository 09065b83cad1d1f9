// What the input step reads: held keys and the cursor, behind an interface so that it runs
// without a window.
#pragma once

struct POINT {
  long x;
  long y;
};

enum class InputKey { W, S, A, D, J, K, RightButton };

class IInputState {
public:
  virtual ~IInputState() = default;
  virtual bool IsHeld(InputKey key) const = 0;
  // The cursor in the window's client coordinates.
  virtual POINT GetCursor() const = 0;
};
