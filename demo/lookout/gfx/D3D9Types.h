// Names and values of the Direct3D 9 interface that the client uses, for the layer over OpenGL.
#pragma once

#include "D3DXMath.h"

#include <cstdint>

// The fixed 32-bit width matters: where long has 64 bits, a code such as 0x8876086C would become a
// positive number and FAILED would miss it.
typedef int32_t HRESULT;  // negative for failures
typedef unsigned long ULONG;
typedef uint32_t DWORD;
typedef int BOOL;

const HRESULT D3D_OK = 0;
const HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
const HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
const HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// Looks at the sign only, so a positive code counts as success just like D3D_OK.
inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

const unsigned D3D_SDK_VERSION = 32;

// Right and bottom lie just outside the area, so the width is right minus left: 10 to 110 covers
// 100 pixels.
struct RECT {
  long left, top, right, bottom;
};

enum D3DRENDERSTATETYPE {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_LIGHTING = 137,
};
enum D3DFILLMODE { D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DBLEND {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6
};
// Names the winding that is thrown away, not the one that is kept: D3DCULL_CCW leaves clockwise
// triangles visible.
enum D3DCULL { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DSAMPLERSTATETYPE { D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2 };
enum D3DTEXTUREADDRESS { D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3 };

enum D3DTRANSFORMSTATETYPE { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };

enum D3DPRIMITIVETYPE {
  D3DPT_LINELIST = 2,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Separate bits, to be combined with |: target and depth together are 3.
const DWORD D3DCLEAR_TARGET = 1;
const DWORD D3DCLEAR_ZBUFFER = 2;
const DWORD D3DCLEAR_STENCIL = 4;

// Bits that together describe a vertex, whose parts follow in the order position, colour, texture
// coordinates. All three give 0x142 and, with two-float coordinates, a vertex of 12 + 4 + 8 = 24
// bytes.
const DWORD D3DFVF_XYZ = 0x002;
const DWORD D3DFVF_DIFFUSE = 0x040;
const DWORD D3DFVF_TEX1 = 0x100;

enum D3DFORMAT { D3DFMT_A8R8G8B8 = 21, D3DFMT_D24S8 = 75 };
const DWORD D3DUSAGE_RENDERTARGET = 1;
const DWORD D3DUSAGE_WRITEONLY = 8;
enum D3DPOOL { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1 };
const DWORD D3DLOCK_READONLY = 0x10;

enum D3DDECLTYPE {
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UNUSED = 17
};
enum D3DDECLUSAGE { D3DDECLUSAGE_POSITION = 0, D3DDECLUSAGE_TEXCOORD = 5, D3DDECLUSAGE_COLOR = 10 };
const uint8_t D3DDECLMETHOD_DEFAULT = 0;

// One attribute of a vertex. Offset counts bytes from the start of the vertex, so whatever follows
// a FLOAT3 at offset 0 begins at 12.
struct D3DVERTEXELEMENT9 {
  uint16_t Stream;
  uint16_t Offset;
  uint8_t Type;
  uint8_t Method;
  uint8_t Usage;
  uint8_t UsageIndex;
};
// Closes an array of elements. The array carries no count, so a reader has to stop at stream 0xFF.
#define D3DDECL_END() \
  { 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }

enum D3DDEVTYPE { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
const DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
enum D3DSWAPEFFECT { D3DSWAPEFFECT_DISCARD = 1 };
const DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 2;
const unsigned D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
enum D3DBACKBUFFER_TYPE { D3DBACKBUFFER_TYPE_MONO = 0 };

struct D3DPRESENT_PARAMETERS {
  unsigned BackBufferWidth;
  unsigned BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  unsigned BackBufferCount;
  D3DSWAPEFFECT SwapEffect;
  void* hDeviceWindow;  // unused: the focus window's context is presented to
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  unsigned FullScreen_RefreshRateInHz;
  unsigned PresentationInterval;
};

// Pitch is the distance in bytes from one row to the next. Step by it rather than by the pixel
// width; LockRect sets it to four bytes per pixel.
struct D3DLOCKED_RECT {
  int Pitch;
  void* pBits;
};

// Text layout flags of ID3DXFont::DrawTextA.
const DWORD DT_TOP = 0;
// Being zero, DT_LEFT and DT_TOP cannot be tested as bits; they are simply what applies when no
// centring flag is set.
const DWORD DT_LEFT = 0;
const DWORD DT_CENTER = 1;
const DWORD DT_VCENTER = 4;
const DWORD DT_CALCRECT = 0x400;

// The text of the last failure of this layer, for the caller's error message.
const char* GfxGetLastError();
// The attribute lets the compiler check the arguments, from the second on, against the format
// string.
void GfxSetLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
