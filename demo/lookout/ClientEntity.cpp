/*
 * Represents reported entities as drawable objects and keeps them in a map of plain pointers
 * ordered by id. The setters rebuild the world matrix at once, so drawing only reads it.
 * RenderEntities draws the bodies with the shared mesh and shader first and then the labels in a
 * second pass between the label renderer's Begin and End. The mesh and shader have to be loaded
 * before entities are rendered.
 */
#include "ClientEntity.h"

#include "D3DX9.h"
#include "LabelRenderer.h"

#include <map>

namespace {

// Ascending id order is the drawing order.
std::map<int, Entity*> g_entities;

}  // namespace

ID3DXMesh* g_mesh = nullptr;
IDirect3DVertexShader9* g_vs = nullptr;

Entity::Entity(int id)
    : m_id(id),
      m_fillColor(0xFFD38227u),
      m_wireColor(0xFF000000u),
      m_scale(0.2f),
      m_label(nullptr) {
  UpdateWorld();
  // The renderer receives this object before its constructor has finished, so the id, colours,
  // scale and world matrix are set first. m_label is still null during the call.
  m_label = LabelRenderer::Instance()->CreateLabelTexture(this);
}

Entity::~Entity() { SafeRelease(m_label); }

void Entity::SetPosition(const BkVector3& v) {
  m_position = v;
  UpdateWorld();
}

void Entity::SetDirection(const BkVector3& v) {
  m_direction = v;
  UpdateWorld();
}

void Entity::SetScale(float s) {
  m_scale = s;
  UpdateWorld();
}

void Entity::UpdateWorld() {
  D3DXMATRIX s, r, t;
  D3DXMatrixScaling(&s, m_scale, m_scale, m_scale);
  D3DXMatrixRotationYawPitchRoll(&r, m_direction.y, m_direction.x, m_direction.z);
  D3DXMatrixTranslation(&t, m_position.x, m_position.y, m_position.z);
  // Vectors are rows here, so the leftmost matrix acts first. With the translation ahead of the
  // scaling, an x of 100 would shrink to 20 at the default scale of 0.2.
  m_world = (s * r) * t;
}

void Entity::SetConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection,
                          const D3DXCOLOR& colour) const {
  D3DXMATRIX wvp, transposed;
  D3DXMatrixMultiply(&wvp, &m_world, viewProjection);
  // After transposing, each register holds one column of the product, so a shader can compute each
  // clip coordinate with a single dot product.
  D3DXMatrixTranspose(&transposed, &wvp);
  device->SetVertexShaderConstantF(0, transposed, 4);
  device->SetVertexShaderConstantF(4, colour, 1);
}

void Entity::SetFillConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection) const {
  SetConstants(device, viewProjection, m_fillColor);
}

void Entity::SetWireConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection) const {
  SetConstants(device, viewProjection, m_wireColor);
}

void Entity::DrawLabel(IDirect3DDevice9* device, float heightOffset,
                       const D3DXMATRIX* billboard) const {
  if (!m_label) return;  // a label that could not be made is left out, not drawn as a blank quad
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, m_position.x, m_position.y + heightOffset, m_position.z);
  // The quad is turned about its own origin and only then moved above the entity. The entity's
  // rotation and scale are left out, so they do not affect the label.
  const D3DXMATRIX world = *billboard * t;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTexture(0, m_label);
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

void AddEntity(Entity* entity) { g_entities.emplace(entity->GetId(), entity); }

Entity* FindEntity(int id) {
  auto it = g_entities.find(id);
  return it == g_entities.end() ? nullptr : it->second;
}

// Nothing is deleted here; the caller takes over the returned pointer and must delete or keep it.
Entity* RemoveEntity(int id) {
  auto it = g_entities.find(id);
  if (it == g_entities.end()) return nullptr;
  Entity* entity = it->second;
  g_entities.erase(it);
  return entity;
}

uint32_t GetEntityCount() { return static_cast<uint32_t>(g_entities.size()); }

void DeleteAllEntities() {
  while (!g_entities.empty()) {
    Entity* entity = g_entities.begin()->second;
    // The entry goes before the object does, so the map never holds a pointer to a deleted entity,
    // even while the destructor runs.
    g_entities.erase(g_entities.begin());
    delete entity;
  }
}

void RenderEntities(IDirect3DDevice9* device, bool wireframeOnly) {
  // The matrices are read back from the device, so the camera's view and the projection must be
  // set before this call.
  D3DXMATRIX view, projection;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  const D3DXMATRIX viewProjection = view * projection;

  // Without a pixel shader the fixed texture stage would mix in whatever texture the previous draw
  // left bound, so it is unbound first.
  device->SetTexture(0, nullptr);
  device->SetVertexShader(g_vs);
  device->SetPixelShader(nullptr);
  for (const auto& entry : g_entities) {
    const Entity* e = entry.second;
    if (!wireframeOnly) {
      device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
      e->SetFillConstants(device, &viewProjection);
      g_mesh->DrawSubset(0);
    }
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    e->SetWireConstants(device, &viewProjection);
    g_mesh->DrawSubset(0);
  }
  // The fill mode stays set on the device after the loop, so it is put back to keep later draws
  // from inheriting wire frame.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

  LabelRenderer* labels = LabelRenderer::Instance();
  D3DXMATRIX billboard;
  labels->Begin(&billboard);
  for (const auto& entry : g_entities)
    entry.second->DrawLabel(device, labels->GetHeightOffset(), &billboard);
  labels->End();
}
