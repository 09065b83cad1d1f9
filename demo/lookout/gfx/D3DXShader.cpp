/*
 * Reads a vertex shader's assembly text and returns it translated to GLSL in a buffer; all
 * failures meet at the end, where one message goes to the last error and, when asked for, to an
 * errors buffer.
 */
#include "D3DX9.h"
#include "GfxFile.h"
#include "VertexShaderTranslator.h"

HRESULT D3DXAssembleShaderFromFileA(const char* file, const D3DXMACRO* defines,
                                    ID3DXInclude* include, DWORD, ID3DXBuffer** shader,
                                    ID3DXBuffer** errors) {
  *shader = nullptr;
  if (errors) *errors = nullptr;
  std::string error;
  std::string glsl;
  std::string text;
  if (defines || include) {
    error = "macros and include handlers are not supported";
  } else if (!GfxReadFile(file, &text)) {
    error = GfxGetLastError();
  } else if (TranslateVertexShader(text, &glsl, &error)) {
    *shader = new ID3DXBuffer(glsl);
    return D3D_OK;
  } else {
    error = std::string(file) + ": " + error;
  }
  GfxSetLastError("%s", error.c_str());
  if (errors) *errors = new ID3DXBuffer(error);
  return D3DERR_INVALIDCALL;
}
