#include <fstream>
#include <sstream>

#include "D3DX9.h"
#include "VertexShaderTranslator.h"

HRESULT D3DXAssembleShaderFromFileA(const char* file, const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                                    ID3DXBuffer** shader, ID3DXBuffer** errors) {
    *shader = nullptr;
    if (errors) *errors = nullptr;
    std::string error;
    std::string glsl;
    std::ifstream in(file, std::ios::binary);
    if (defines || include) {
        error = "macros and include handlers are not supported";
    } else if (!in) {
        error = std::string("cannot open ") + file;
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        if (TranslateVertexShader(text.str(), &glsl, &error)) {
            *shader = new ID3DXBuffer(glsl);
            return D3D_OK;
        }
        error = std::string(file) + ": " + error;
    }
    GfxSetLastError("%s", error.c_str());
    if (errors) *errors = new ID3DXBuffer(error);
    return D3DERR_INVALIDCALL;
}
