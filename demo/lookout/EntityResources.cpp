/*
 * Loads the mesh and vertex shader shared by all entities into g_mesh and g_vs. When a shader step
 * fails, the mesh already loaded is released again, so the caller ends up with both resources or
 * neither.
 */
#include "EntityResources.h"

#include "ClientEntity.h"
#include "D3DX9.h"

bool LoadEntityResources(IDirect3DDevice9* device, std::string* error) {
  if (FAILED(D3DXLoadMeshFromXA("res/plane.x", D3DXMESH_MANAGED, device, nullptr, nullptr, nullptr,
                                nullptr, &g_mesh))) {
    *error = std::string("Can't load the entity mesh: ") + GfxGetLastError();
    return false;
  }
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  if (FAILED(
          D3DXAssembleShaderFromFileA("res/MeshObject.vs", nullptr, nullptr, 0, &code, &errors))) {
    *error = std::string("Can't assemble the entity shader: ") +
             static_cast<char*>(errors->GetBufferPointer());
    errors->Release();
    ReleaseEntityResources();
    return false;
  }
  const HRESULT made =
      device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &g_vs);
  // The byte code is not needed once creation has been tried. Freeing it before the result is
  // tested covers success and failure alike.
  code->Release();
  if (FAILED(made)) {
    *error = std::string("Can't create the entity shader: ") + GfxGetLastError();
    ReleaseEntityResources();
    return false;
  }
  return true;
}

void ReleaseEntityResources() {
  SafeRelease(g_mesh);
  SafeRelease(g_vs);
}
