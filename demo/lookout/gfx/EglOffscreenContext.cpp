/*
 * Creates an OpenGL 3.3 core context without a window or surface and gives it a framebuffer object
 * that stands in for the back buffer. The factory opens a surfaceless Mesa display, creates the
 * context, makes it current and only then builds the framebuffer, since OpenGL calls need a
 * current context. Once the wrapper object exists, its destructor does the clean-up, also when the
 * framebuffer cannot be made.
 */
#include "D3D9Types.h"
#include "GfxContext.h"
#include "GlHeaders.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

class EglOffscreenContext : public IGfxContext {
public:
  EglOffscreenContext(EGLDisplay display, EGLContext context)
      : m_display(display), m_context(context) {}
  // The context is made current first so that the deletions reach its own objects. Names still
  // zero are ignored by OpenGL, so this also works when CreateFramebuffer never ran.
  ~EglOffscreenContext() override {
    if (MakeCurrent()) {
      glDeleteFramebuffers(1, &m_framebuffer);
      glDeleteRenderbuffers(2, m_renderbuffers);
    }
    // Unbinding first lets the context be destroyed at once; EGL defers destroying one that is
    // current.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    // The display is shared by every context of the process, so it stays initialised.
  }

  // Needs this context current and leaves the framebuffer bound. Slot 0 holds colour, slot 1 depth
  // and stencil together.
  bool CreateFramebuffer(int width, int height) {
    glGenRenderbuffers(2, m_renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              m_renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              m_renderbuffers[1]);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  bool MakeCurrent() override {
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
  }
  // Nothing is shown, so finishing the queued rendering takes the place of a buffer swap.
  void Swap() override { glFinish(); }
  unsigned BackBufferFramebuffer() const override { return m_framebuffer; }

private:
  EGLDisplay m_display;
  EGLContext m_context;
  GLuint m_framebuffer = 0;
  GLuint m_renderbuffers[2] = {0, 0};
};

}  // namespace

IGfxContext* CreateEglOffscreenContext(int width, int height) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    GfxSetLastError("EGL: no eglGetPlatformDisplayEXT");
    return nullptr;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    GfxSetLastError("EGL: no surfaceless display (error 0x%x)", eglGetError());
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = EGL_NO_CONTEXT;
  // EGL starts with OpenGL ES as its API, so desktop OpenGL is chosen before the context is
  // created.
  if (eglBindAPI(EGL_OPENGL_API)) {
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  }
  if (context == EGL_NO_CONTEXT) {
    GfxSetLastError("EGL: no OpenGL 3.3 core context without a surface (error 0x%x)",
                    eglGetError());
    return nullptr;
  }
  EglOffscreenContext* result = new EglOffscreenContext(display, context);
  if (!result->MakeCurrent() || !result->CreateFramebuffer(width, height)) {
    GfxSetLastError("EGL: the off-screen framebuffer of %dx%d cannot be made", width, height);
    delete result;
    return nullptr;
  }
  return result;
}
