/*
 * Creates an OpenGL context for an SDL window and wraps it as an IGfxContext. The wrapper deletes
 * the context when destroyed but leaves the window alone, so the window has to outlive it.
 */
#include "D3D9Types.h"
#include "GfxContext.h"

#include <SDL2/SDL.h>

namespace {

class SdlGlContext : public IGfxContext {
public:
  SdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
  ~SdlGlContext() override { SDL_GL_DeleteContext(m_context); }

  bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
  void Swap() override { SDL_GL_SwapWindow(m_window); }
  // Framebuffer 0 is the window's own.
  unsigned BackBufferFramebuffer() const override { return 0; }

private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
};

}  // namespace

IGfxContext* CreateSdlGlContext(SDL_Window* window) {
  // SDL reads the version and profile when it creates the context, so they are set before that
  // call.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    GfxSetLastError("OpenGL 3.3 context: %s", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);  // present immediately
  return new SdlGlContext(window, context);
}
