// An OpenGL 3.3 core context and the framebuffer a device presents to.
#pragma once

struct SDL_Window;

class IGfxContext {
public:
  IGfxContext() = default;
  IGfxContext(const IGfxContext&) = delete;
  IGfxContext& operator=(const IGfxContext&) = delete;
  virtual ~IGfxContext() = default;

  virtual bool MakeCurrent() = 0;
  virtual void Swap() = 0;
  // The framebuffer object standing for the back buffer (0 for a window's own).
  virtual unsigned BackBufferFramebuffer() const = 0;
};

// A context on the window; null with GfxGetLastError() when none can be made.
IGfxContext* CreateSdlGlContext(SDL_Window* window);
// A context without any window, rendering into a framebuffer of the given size.
IGfxContext* CreateEglOffscreenContext(int width, int height);
