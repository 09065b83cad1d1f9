// One frame of the client: view and projection from the camera, the clear to the sky colour, the
// text display, the ground and the entities with their labels; the caller presents it.
#pragma once

#include "D3D9.h"

#include <string>
#include <vector>

class Camera;
class Ground;
class HudFont;

const D3DCOLOR kSkyColor = 0xFFC7EDCC;

// Drops the device's hold on the last texture, stream, declaration and shader, so that releasing
// their owners frees them at once.
void UnbindResources(IDirect3DDevice9* device);

void DrawFrame(IDirect3DDevice9* device, Camera* camera, int width, int height, Ground* ground,
               HudFont* hudFont, const std::vector<std::string>& hudLines, bool wireframeOnly);
