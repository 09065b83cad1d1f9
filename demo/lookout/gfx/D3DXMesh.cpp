/*
 * Loads a .x model through Assimp into one vertex list and one index list, uploads both to OpenGL
 * buffers and draws them by attribute. The loader flattens the scene's parts and records a subset,
 * an index range with its material index, for each part holding triangles. The mesh constructor
 * works out the bounding box and fills the buffers; drawing then picks the ranges whose attribute
 * matches. The device's context must be current when the buffers are created.
 */
#include "D3DX9.h"
#include "GfxFile.h"
#include "GlHeaders.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>

// positions holds three floats per vertex and must contain at least one vertex, because the first
// one seeds both corners of the box.
ID3DXMesh::ID3DXMesh(IDirect3DDevice9* device, const std::vector<float>& positions,
                     const std::vector<unsigned>& indices, const std::vector<Subset>& subsets)
    : IDirect3DResource9(device),
      m_indexCount(static_cast<unsigned>(indices.size())),
      m_subsets(subsets),
      m_low(positions[0], positions[1], positions[2]),
      m_high(m_low) {
  for (size_t i = 0; i < positions.size(); i += 3) {
    m_low = D3DXVECTOR3(std::min(m_low.x, positions[i]), std::min(m_low.y, positions[i + 1]),
                        std::min(m_low.z, positions[i + 2]));
    m_high = D3DXVECTOR3(std::max(m_high.x, positions[i]), std::max(m_high.y, positions[i + 1]),
                         std::max(m_high.z, positions[i + 2]));
  }
  glGenBuffers(1, &m_vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
               positions.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m_indexBuffer);
  // Filled through GL_ARRAY_BUFFER because the GL_ELEMENT_ARRAY_BUFFER binding belongs to the
  // bound vertex array and would alter it.
  glBindBuffer(GL_ARRAY_BUFFER, m_indexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)),
               indices.data(), GL_STATIC_DRAW);
}

ID3DXMesh::~ID3DXMesh() { ReleaseGpu(); }

void ID3DXMesh::FreeGpu() {
  // The device is told before the names are deleted, since OpenGL may give the same names to later
  // buffers.
  GetDevice()->ForgetBuffer(m_vertexBuffer);
  GetDevice()->ForgetBuffer(m_indexBuffer);
  glDeleteBuffers(1, &m_vertexBuffer);
  glDeleteBuffers(1, &m_indexBuffer);
  m_vertexBuffer = m_indexBuffer = 0;
}

// Several parts can share a material, so every matching range is drawn; an attribute without a
// match draws nothing and still returns D3D_OK.
HRESULT ID3DXMesh::DrawSubset(DWORD attribute) {
  if (!GetDevice()) return D3DERR_INVALIDCALL;
  for (const Subset& s : m_subsets) {
    if (s.attribute == attribute) {
      GetDevice()->DrawIndexedPositions(m_vertexBuffer, 12, m_indexBuffer, s.firstIndex,
                                        s.indexCount);
    }
  }
  return D3D_OK;
}

HRESULT D3DXLoadMeshFromXA(const char* file, DWORD, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* materialCount, ID3DXMesh** mesh) {
  *mesh = nullptr;
  if (adjacency || materials || effectInstances || materialCount) {
    GfxSetLastError("%s: adjacency, materials and effects are not produced", file);
    return D3DERR_INVALIDCALL;
  }
  std::string bytes;
  if (!GfxReadFile(file, &bytes)) return E_FAIL;
  Assimp::Importer importer;
  // The importer turns .x data right-handed and counter-clockwise; turn it back.
  const aiScene* scene = importer.ReadFileFromMemory(
      bytes.data(), bytes.size(),
      aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_MakeLeftHanded |
          aiProcess_FlipWindingOrder | aiProcess_SortByPType,
      "x");
  if (!scene || !scene->mNumMeshes) {
    GfxSetLastError("%s: %s", file, scene ? "no mesh in the file" : importer.GetErrorString());
    return E_FAIL;
  }
  std::vector<float> positions;
  std::vector<unsigned> indices;
  std::vector<ID3DXMesh::Subset> subsets;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* part = scene->mMeshes[m];
    // SortByPType has split mixed parts, so points and lines sit in parts of their own and are
    // passed over here.
    if (!(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
    // Each part numbers its vertices from zero, so its indices are shifted: after a part of 24
    // vertices, positions holds 72 floats, base is 24 and index 5 becomes 29.
    const unsigned base = static_cast<unsigned>(positions.size() / 3);
    for (unsigned v = 0; v < part->mNumVertices; ++v) {
      positions.insert(positions.end(),
                       {part->mVertices[v].x, part->mVertices[v].y, part->mVertices[v].z});
    }
    const unsigned first = static_cast<unsigned>(indices.size());
    for (unsigned f = 0; f < part->mNumFaces; ++f) {
      const aiFace& face = part->mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (unsigned k = 0; k < 3; ++k) indices.push_back(base + face.mIndices[k]);
    }
    subsets.push_back({part->mMaterialIndex, first, static_cast<unsigned>(indices.size()) - first});
  }
  if (indices.empty()) {
    GfxSetLastError("%s: no triangles in the file", file);
    return E_FAIL;
  }
  device->MakeCurrent();
  *mesh = new ID3DXMesh(device, positions, indices, subsets);
  return D3D_OK;
}
