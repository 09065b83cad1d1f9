// Reference counting in the COM manner: an object starts with one reference and deletes itself
// when the last one is released.
#pragma once

#include "D3D9Types.h"

class GfxUnknown {
public:
  GfxUnknown() = default;
  GfxUnknown(const GfxUnknown&) = delete;
  GfxUnknown& operator=(const GfxUnknown&) = delete;

  ULONG AddRef() { return ++m_refs; }
  ULONG Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~GfxUnknown() = default;

private:
  ULONG m_refs = 1;
};

// Releases a held reference, if any, and clears the pointer.
template <typename T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
