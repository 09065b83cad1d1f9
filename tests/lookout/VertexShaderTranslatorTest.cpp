/*
 * Feeds vs_1_1 assembly to TranslateVertexShader and looks for the expected GLSL fragments or, for
 * bad input, the exact message with its line number. The return value tells success from failure,
 * and the GLSL and the message go to separate strings.
 */
#include "VertexShaderTranslator.h"

#include <gtest/gtest.h>

namespace {

const char* const kShader = "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4\n";

TEST(VertexShaderTranslator, TranslatesTheMeshShader) {
  std::string glsl, error;
  ASSERT_TRUE(TranslateVertexShader(kShader, &glsl, &error)) << error;
  // m4x4 becomes four dot products with consecutive registers, c0 to c3 here.
  EXPECT_NE(glsl.find("oPos = vec4(dot(a_position.xyzw, c[0]), dot(a_position.xyzw, c[1]), "
                      "dot(a_position.xyzw, c[2]), dot(a_position.xyzw, c[3]));"),
            std::string::npos)
      << glsl;
  EXPECT_NE(glsl.find("oD0 = c[4].xyzw;"), std::string::npos) << glsl;
  // Depth is remapped from 0..w to -w..w for OpenGL: z = 0 gives -w and z = w gives w.
  EXPECT_NE(glsl.find("2.0 * oPos.z - oPos.w"), std::string::npos) << glsl;
}

TEST(VertexShaderTranslator, MasksSwizzlesAndComments) {
  const char* source =
      "; comment line\n"
      "vs_1_1 // version\n"
      "dcl_position v0\n"
      "dp4 oPos.x, v0, c0\n"
      "dp4 r1.yz, v0, -c1\n"
      "mov oPos.yzw, r1.wzyx ; keeps z, y, x for y, z, w\n"
      "mov oD0.xy, c5.z\n";
  std::string glsl, error;
  ASSERT_TRUE(TranslateVertexShader(source, &glsl, &error)) << error;
  EXPECT_NE(glsl.find("oPos.x = dot(a_position.xyzw, c[0].xyzw);"), std::string::npos) << glsl;
  // dp4 yields one number, which vec2 copies to both masked components.
  EXPECT_NE(glsl.find("r1.yz = vec2(dot(a_position.xyzw, (-c[1].xyzw)));"), std::string::npos)
      << glsl;
  // Destination components pick the swizzle letters at their own positions: y, z and w take
  // letters two to four of wzyx.
  EXPECT_NE(glsl.find("oPos.yzw = r1.zyx;"), std::string::npos) << glsl;
  EXPECT_NE(glsl.find("oD0.xy = c[5].zz;"), std::string::npos) << glsl;
}

TEST(VertexShaderTranslator, RefusesWhatItDoesNotKnow) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Lines count from 1, and 0 goes with empty source. m4x4 from c93 needs c93 to c96, one past the
  // last register, c95. A missing oPos write is reported at the last line.
  const Case cases[] = {
      {"dcl_position v0\nm4x4 oPos, v0, c0\n", "line 1: the shader must start with vs_1_1"},
      {"vs_2_0\n", "line 1: the shader must start with vs_1_1"},
      {"vs_1_1\ndcl_position v0\nadd r0, v0, c0\nmov oPos, r0\n",
       "line 3: unsupported instruction 'add'"},
      {"vs_1_1\ndcl_normal v1\n", "line 2: unsupported instruction 'dcl_normal'"},
      {"vs_1_1\nm4x4 oPos, v0, c0\n", "line 2: input 'v0' is not declared"},
      {"vs_1_1\ndcl_position v0\nmov oD0, c4\n", "line 3: the shader never writes oPos"},
      {"vs_1_1\ndcl_position v0\nmov oPos, c96\n", "line 3: cannot read from 'c96'"},
      {"vs_1_1\ndcl_position v0\nmov c0, v0\n", "line 3: cannot write to 'c0'"},
      {"vs_1_1\ndcl_position v0\nmov oPos.yx, v0\n", "line 3: bad component selection 'oPos.yx'"},
      {"vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c93\n", "line 3: m4x4 reads past c95"},
      {"vs_1_1\ndcl_position v0\nmov oPos, v0, c1\n", "line 3: 'mov' takes 2 operands"},
      {"", "line 0: the shader must start with vs_1_1"},
  };
  for (const Case& c : cases) {
    // The preset value shows that a failed translation leaves the output string alone.
    std::string glsl = "untouched", error;
    EXPECT_FALSE(TranslateVertexShader(c.source, &glsl, &error)) << c.source;
    EXPECT_EQ(error, c.message) << c.source;
    EXPECT_EQ(glsl, "untouched");
  }
}

}  // namespace
