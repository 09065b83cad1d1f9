#pragma once

#include "D3D9Types.h"

// The vertex of the ground and of the label quad: position, diffuse colour, texture coordinates.
struct SceneVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(SceneVertex) == 24, "SceneVertex is a 24-byte hardware vertex");

const DWORD kSceneVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
