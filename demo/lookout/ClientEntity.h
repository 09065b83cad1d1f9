// The client's mirror of one entity the region server reports, and the registry of all of them.
#pragma once

#include "BkVector3.h"
#include "D3DX9.h"

#include <cstdint>

class Entity {
public:
  explicit Entity(int id);
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  int GetId() const { return m_id; }
  const BkVector3& GetPosition() const { return m_position; }
  const BkVector3& GetDirection() const { return m_direction; }
  const D3DXMATRIX& GetWorld() const { return m_world; }
  IDirect3DTexture9* GetLabel() const { return m_label; }

  void SetPosition(const BkVector3& v);
  void SetDirection(const BkVector3& v);
  void SetScale(float s);
  // Scaled, then rotated by yaw (y), pitch (x) and roll (z), then moved.
  void UpdateWorld();

  // c0-c3: the transposed world-view-projection matrix; c4: the pass colour.
  void SetFillConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection) const;
  void SetWireConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection) const;
  void DrawLabel(IDirect3DDevice9* device, float heightOffset, const D3DXMATRIX* billboard) const;

private:
  void SetConstants(IDirect3DDevice9* device, const D3DXMATRIX* viewProjection,
                    const D3DXCOLOR& colour) const;

  int m_id;
  BkVector3 m_position;
  BkVector3 m_direction;  // pitch, yaw, roll in radians
  D3DXCOLOR m_fillColor;
  D3DXCOLOR m_wireColor;
  float m_scale;
  D3DXMATRIX m_world;
  IDirect3DTexture9* m_label;  // owned
};

// The registry holds pointers and owns nothing; its users decide who deletes an entity.
// An id already registered keeps its entity: the new one is not registered.
void AddEntity(Entity* entity);
Entity* FindEntity(int id);
// Unregisters and returns the entity, or null when the id is not registered.
Entity* RemoveEntity(int id);
uint32_t GetEntityCount();
// Unregisters and deletes every entity.
void DeleteAllEntities();

// The mesh and vertex shader every entity is drawn with.
extern ID3DXMesh* g_mesh;
extern IDirect3DVertexShader9* g_vs;

// Draws every registered entity in ascending id order, solid (unless wireframeOnly) and as a wire
// frame, then all labels facing the camera.
void RenderEntities(IDirect3DDevice9* device, bool wireframeOnly);
