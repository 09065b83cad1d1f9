// Translates the vertex-shader assembly the client's shader is written in (vs_1_1 with
// dcl_position, m4x4, dp4 and mov) into a GLSL 3.30 vertex stage. Anything else is refused with a
// message naming the line.
#pragma once

#include <string>

// Registers: v0-v15 inputs (only dcl_position, fed from the vertex position), c0-c95 constants
// (uniform vec4 c[96]), r0-r11 temporaries, oPos and oD0 outputs. The stage writes v_color and
// v_uv for the fixed pixel stage and maps Direct3D's clip depth 0..1 to OpenGL's.
bool TranslateVertexShader(const std::string& source, std::string* glsl, std::string* error);
