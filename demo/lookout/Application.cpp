/*
 * Opens the window, connects to the server on this machine, sets up the device and runs the loop
 * that mixes events, network passes and drawing. Create must succeed before Run; Release frees the
 * scene and then the device, and the destructor closes the connection, the event loop and SDL. The
 * session and the renderer share one camera, which the wheel moves as well. Environment settings
 * can hide the window and end the run after a number of frames, with a picture saved.
 */
#include "Application.h"

#include "BkIOReactor.h"
#include "BkNetUtils.h"
#include "BkSocketConnector.h"
#include "BkTime.h"
#include "ClientEntity.h"
#include "D3DX9.h"
#include "EntityResources.h"
#include "GfxContext.h"
#include "Ground.h"
#include "Hud.h"
#include "HudFont.h"
#include "LabelRenderer.h"
#include "MainLoopRules.h"
#include "SceneRenderer.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kServerIp = "127.0.0.1";

}  // namespace

// Offscreen needs exactly "1". A frame count that is unset or not a number becomes 0, which
// RenderFrame takes as no limit; an unset picture path or port keeps the default.
TestSettings TestSettings::FromEnvironment() {
  TestSettings s;
  const char* offscreen = std::getenv("LOOKOUT_OFFSCREEN");
  const char* frames = std::getenv("LOOKOUT_FRAMES");
  const char* png = std::getenv("LOOKOUT_PNG");
  const char* port = std::getenv("LOOKOUT_PORT");
  s.offscreen = offscreen && std::string(offscreen) == "1";
  s.frames = frames ? std::atoi(frames) : 0;
  if (png) s.png = png;
  if (port) s.port = static_cast<unsigned short>(std::atoi(port));
  return s;
}

uint64_t GetTimeMs() {
  timeval tv;
  GetTimeOfDay(&tv);
  return static_cast<uint64_t>(tv.tv_sec) * 1000 + static_cast<uint64_t>(tv.tv_usec) / 1000;
}

// The client takes the reactor's pointer and the session the client's, so these members must be
// declared in that order.
Application::Application(const TestSettings& settings)
    : m_caption("Lookout"),
      m_window(nullptr),
      m_d3d(nullptr),
      m_device(nullptr),
      m_width(0),
      m_height(0),
      m_useRefDevice(false),
      m_wireframeOnly(false),
      m_lastTickMs(0),
      m_reactor(std::make_unique<BkIOReactor>()),
      m_client(std::make_unique<GameClient>(m_reactor.get(), this)),
      m_session(&m_camera, m_client.get()),
      m_active(false),
      m_sdlStarted(false),
      m_settings(settings),
      m_framesWithPlayer(0) {}

Application::~Application() {
  // The connection goes before the event loop it is registered with, and both before SDL.
  m_client.reset();
  m_reactor.reset();
  if (m_sdlStarted) SDL_Quit();
}

void Application::Fail(const char* text, bool owned) const {
  std::fprintf(stderr, "%s: %s\n", m_caption, text);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, m_caption, text, owned ? m_window : nullptr);
}

bool Application::Create() {
  // SDL picks its video driver inside SDL_Init, so the hint has to come first. The dummy driver is
  // not used for OpenGL here, so the window flag is dropped offscreen below.
  if (m_settings.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Fail("注册windows类－－失败！", false);
    return false;
  }
  // Set before the later steps, so the destructor still shuts SDL down when one of them fails.
  m_sdlStarted = true;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) {
    Fail("注册windows类－－失败！", false);
    return false;
  }
  ClientAreaSize(mode.w, mode.h, &m_width, &m_height);
  // A fixed-size window with a close and a minimise box, centred, shown once everything is ready.
  const Uint32 flags = SDL_WINDOW_HIDDEN | (m_settings.offscreen ? 0 : SDL_WINDOW_OPENGL);
  m_window = SDL_CreateWindow(m_caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_width,
                              m_height, flags);
  if (!m_window) {
    const std::string text = std::string("CreateWindow -- FAILED! ") + SDL_GetError();
    Fail(text.c_str(), false);
    return false;
  }
  if (!m_reactor->Initialize()) {
    Fail("IO初始化失败！", false);
    return false;
  }
  {
    // Blocking connect: the player request is on its way before any device exists.
    BkSocketConnector connector(m_reactor.get());
    sockaddr_in address;
    BkNetUtils::TcpAddress(kServerIp, m_settings.port, &address);
    if (!connector.Connect(m_client.get(), reinterpret_cast<sockaddr*>(&address))) {
      Fail("连接服务器失败！", false);
      return false;
    }
  }
  if (!InitD3D()) return false;
  SDL_ShowWindow(m_window);
  return true;
}

bool Application::InitD3D() {
  m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_d3d) {
    Fail("CreateDirect3D -- FAILED!", true);
    return false;
  }
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = static_cast<unsigned>(m_width);
  params.BackBufferHeight = static_cast<unsigned>(m_height);
  params.BackBufferFormat = D3DFMT_A8R8G8B8;
  // Direct3D 9 treats a count of 0 as one back buffer, the one RenderFrame reads for the picture.
  params.BackBufferCount = 0;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  // Present returns without waiting for the screen's refresh, so that wait doesn't hold up the
  // network passes in Run.
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IGfxContext* context = m_settings.offscreen ? CreateEglOffscreenContext(m_width, m_height)
                                              : CreateSdlGlContext(m_window);
  // The null test comes first, so a missing context never reaches CreateDevice. The adapter asked
  // for is the last one, as they count from 0.
  if (!context ||
      FAILED(m_d3d->CreateDevice(m_d3d->GetAdapterCount() - 1,
                                 m_useRefDevice ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL, context,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_device))) {
    std::fprintf(stderr, "%s: %s\n", m_caption, GfxGetLastError());
    Fail("CreateDirect3D -- FAILED2!", true);
    return false;
  }

  // Every resource is checked here, so that a missing or broken file stops the start-up with
  // its name instead of failing at the first frame.
  std::string error;
  // The chain stops at the first failure, so `error` holds one reason and nothing after it is
  // loaded.
  m_hudFont = std::make_unique<HudFont>(m_device, "宋体", 12, 0xFF000000);
  if (!m_hudFont->IsLoaded()) {
    error = std::string("Can't load the text display font: ") + GfxGetLastError();
  } else if (!LoadEntityResources(m_device, &error)) {
    // error names the file
  } else if (!(m_ground = std::make_unique<Ground>(m_device, "res/bk.bmp", 10000, 10000, 100, 100))
                  ->IsLoaded()) {
    error = std::string("Can't load the ground texture: ") + GfxGetLastError();
  } else if (!LabelRenderer::Instance()->Init(m_device, 100, 48, 15)) {
    error = std::string("Can't make the entity labels: ") + GfxGetLastError();
  }
  if (!error.empty()) {
    Fail(error.c_str(), true);
    return false;
  }

  // The start pose: 100 above and 100 behind the origin, looking down at 45 degrees towards +z.
  // No start orbit is made, so the follow distance is this pose's distance to the player.
  m_camera.SetPosition(D3DXVECTOR3(0, 100, -100));
  m_camera.SetLook(D3DXVECTOR3(0, -0.8f, 0.8f));
  m_lastTickMs = GetTimeMs();
  return true;
}

// Events come first: each one handled goes straight back to the poll, so the network and the frame
// get their turn only when the queue is empty.
void Application::Run() {
  for (;;) {
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return;
      HandleEvent(event);
      continue;
    }
    m_timer.Tick();
    const uint64_t now = GetTimeMs();
    if (IsNetworkPassDue(now, m_lastTickMs)) {
      // Polls without waiting, so a quiet connection doesn't stall the frames. It runs before the
      // input step, which then works on the state the new messages left.
      m_reactor->Dispatch(true);
      if (m_session.GetPlayer() && m_active) m_session.UpdateInput(m_input);
      m_lastTickMs = now;
    }
    RenderFrame();
  }
}

void Application::RenderFrame() {
  DrawFrame(m_device, &m_camera, m_width, m_height, m_ground.get(), m_hudFont.get(),
            HudLines(m_timer.GetFps(), m_session.GetPlayer(), GetEntityCount()), m_wireframeOnly);
  // Only frames with a player count, since && skips the increment otherwise. With a limit of 3,
  // the third such frame passes and a fourth would not.
  if (m_settings.frames > 0 && m_session.GetPlayer() && ++m_framesWithPlayer == m_settings.frames) {
    // Read before Present, because the discard swap effect leaves the back buffer undefined
    // afterwards.
    if (!m_settings.png.empty()) {
      IDirect3DSurface9* back = nullptr;
      m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
      if (FAILED(D3DXSaveSurfaceToFileA(m_settings.png.c_str(), D3DXIFF_PNG, back, nullptr,
                                        nullptr))) {
        std::fprintf(stderr, "%s: %s\n", m_caption, GfxGetLastError());
      }
      back->Release();
    }
    // Ends the run the way the Escape key does.
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    // HandleEvent turns this into SDL_QUIT, and as Run empties the queue before drawing, this is
    // the last frame.
    SDL_PushEvent(&escape);
  }
  m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

void Application::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) {
        // Goes through the queue too, so Run has a single way out for Escape and the window's
        // close box.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      } else {
        OnKeyDown(event.key.keysym.sym);
      }
      break;
    case SDL_MOUSEWHEEL:
      OnMouseWheel(event.wheel.y * 120);  // one notch is 120, as a wheel message counts it
      break;
    case SDL_WINDOWEVENT:
      // Run skips the input step while the window is without focus, so keys meant for another
      // window don't steer the player.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
      break;
    default: break;
  }
}

void Application::OnKeyDown(int key) {
  if (key == SDLK_F2) m_wireframeOnly = !m_wireframeOnly;
}

void Application::OnMouseWheel(int delta) { m_camera.Walk(WheelWalkUnits(delta)); }

void Application::Release() {
  // Entities and their labels, the scene's resources, the device's bindings, then the device.
  m_session.DeleteEntities();
  if (m_device) UnbindResources(m_device);
  m_ground.reset();
  m_hudFont.reset();
  LabelRenderer::Instance()->Release();
  ReleaseEntityResources();
  SafeRelease(m_device);
  SafeRelease(m_d3d);
  // The window outlasts the device, whose context was made on it unless offscreen.
  if (m_window) SDL_DestroyWindow(m_window);
  m_window = nullptr;
}
