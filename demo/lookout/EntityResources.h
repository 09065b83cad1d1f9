// The shared entity mesh and vertex shader (g_mesh, g_vs).
#pragma once

#include "D3D9.h"

#include <string>

// Loads "res/plane.x" and assembles "res/MeshObject.vs" relative to the current directory. False
// with a message naming the file when either fails; nothing is kept then.
bool LoadEntityResources(IDirect3DDevice9* device, std::string* error);
void ReleaseEntityResources();
