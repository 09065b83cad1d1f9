// The demonstration client as a program: one window, the device drawing into it, the camera,
// the frame timer, the event loop and the connection to the region server, interleaved on one
// thread by the main loop.
#pragma once

#include "Camera.h"
#include "FrameTimer.h"
#include "GameClient.h"
#include "GameSession.h"
#include "SdlInput.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;
class BkIOReactor;
class Ground;
class HudFont;
class IDirect3D9;
class IDirect3DDevice9;

// Settings for tests only, from the environment:
//   LOOKOUT_OFFSCREEN=1  draw into an EGL off-screen framebuffer (SDL runs without a display);
//   LOOKOUT_FRAMES=n     after the own player has arrived, draw n frames and quit as on Escape;
//   LOOKOUT_PNG=file     write the last of those frames to this PNG file;
//   LOOKOUT_PORT=n       connect to this port of 127.0.0.1 instead of 50001.
struct TestSettings {
  bool offscreen = false;
  int frames = 0;
  std::string png;
  unsigned short port = 50001;
  static TestSettings FromEnvironment();
};

class Application : public IClientEvents {
public:
  explicit Application(const TestSettings& settings);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Window, event loop, connection and device; false after an error message.
  bool Create();
  void Run();
  // Frees every GPU resource, then the device, then the window.
  void Release();

  void OnConnected() override { m_session.OnConnected(); }
  void OnDisconnected() override {}
  void OnError(int, const char*) override {}
  void HandlePacket(BkPacket* packet) override { m_session.HandlePacket(packet); }

  // One window event: Escape quits, F2 switches wire frames only, the wheel zooms, focus
  // switches input on and off.
  void HandleEvent(const SDL_Event& event);
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  bool IsWireframeOnly() const { return m_wireframeOnly; }
  const Camera& GetCamera() const { return m_camera; }

private:
  bool InitD3D();
  void Fail(const char* text, bool owned) const;
  void OnKeyDown(int key);
  void OnMouseWheel(int delta);
  void RenderFrame();

  const char* m_caption;
  SDL_Window* m_window;
  IDirect3D9* m_d3d;
  IDirect3DDevice9* m_device;
  int m_width;
  int m_height;
  bool m_useRefDevice;
  std::unique_ptr<HudFont> m_hudFont;
  Camera m_camera;
  std::unique_ptr<Ground> m_ground;
  bool m_wireframeOnly;
  FrameTimer m_timer;
  uint64_t m_lastTickMs;
  // The connection is destroyed before the event loop it is registered with.
  std::unique_ptr<BkIOReactor> m_reactor;
  std::unique_ptr<GameClient> m_client;
  GameSession m_session;
  SdlInput m_input;
  bool m_active;
  bool m_sdlStarted;
  TestSettings m_settings;
  int m_framesWithPlayer;
};

// Wall-clock milliseconds since 1970.
uint64_t GetTimeMs();
