/*
 * Draws a whole frame in a fixed order and sets the device state that its stages rely on.
 * DrawFrame opens and closes the scene itself, so it must be called outside one, and presenting
 * has to wait until it returns.
 */
#include "SceneRenderer.h"

#include "Camera.h"
#include "ClientEntity.h"
#include "Ground.h"
#include "Hud.h"
#include "HudFont.h"
#include "SceneVertex.h"

void DrawFrame(IDirect3DDevice9* device, Camera* camera, int width, int height, Ground* ground,
               HudFont* hudFont, const std::vector<std::string>& hudLines, bool wireframeOnly) {
  D3DXMATRIX view, projection;
  camera->GetViewMatrix(&view);
  device->SetTransform(D3DTS_VIEW, &view);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // The vertical field of view is pi/4, or 45 degrees; depths from 1 to 2000 units are visible.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 1.0f, 2000.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // Render states outlast a frame, so a wire-frame mode still set would otherwise carry over to
  // the ground.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSkyColor, 1.0f, 0);
  device->BeginScene();

  // The text display goes first; its glyphs keep their place against everything drawn later.
  for (size_t i = 0; i < hudLines.size(); ++i) {
    hudFont->DrawText(kHudLeft, kHudTop + static_cast<int>(i) * kHudLineHeight,
                      hudLines[i].c_str());
  }

  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetFVF(kSceneVertexFvf);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  ground->Draw();
  RenderEntities(device, wireframeOnly);
  device->EndScene();
}

void UnbindResources(IDirect3DDevice9* device) {
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetVertexShader(nullptr);
  // SetFVF also releases the current vertex declaration, which SetVertexDeclaration cannot do
  // because it refuses null.
  device->SetFVF(kSceneVertexFvf);
}
