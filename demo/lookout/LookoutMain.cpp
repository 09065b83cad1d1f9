// Lookout: connects to the region server at 127.0.0.1:50001, obtains a player and shows it and
// every entity in its view. W/S move, A/D turn, J/K rise and sink, the right mouse button orbits
// the camera, the wheel zooms, F2 toggles wire frames only, Escape quits.
#include "Application.h"
#include "BkAppInfo.h"
#include "BkNetUtils.h"

#include <SDL2/SDL.h>

#include <cstdio>

int main(int, char** argv) {
  int status = 1;
  try {
    BkSocketInitializer sockets;
    BkAppInfo info;
    // The resource paths are relative to the program's own directory.
    GetAppInfo(argv[0], &info);
    Application* app = new Application(TestSettings::FromEnvironment());
    if (app->Create()) {
      app->Run();
      status = 0;
    }
    // Whatever Create reached is freed before the device and the window go.
    app->Release();
    delete app;
  } catch (const char* text) {
    std::fprintf(stderr, "Lookout: %s\n", text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Lookout", text, nullptr);
  }
  return status;
}
