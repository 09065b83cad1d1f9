// Held keys and the cursor from SDL's keyboard and mouse state.
#pragma once

#include "ClientInput.h"

class SdlInput : public IInputState {
public:
  bool IsHeld(InputKey key) const override;
  POINT GetCursor() const override;
};
