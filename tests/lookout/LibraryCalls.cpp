/*
 * Keeps one running table of how often the program calls selected OpenGL and FreeType functions.
 * The linker sends each such call to a wrapper that adds to the table and then passes the
 * arguments on unchanged. A test takes a snapshot with Now before and after the work it studies
 * and subtracts the two. The table itself is never reset.
 */
#include "LibraryCalls.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "GlHeaders.h"

namespace {

// Shared by all wrappers and updated without a lock.
LibraryCalls g_counts;

}  // namespace

// Uses find because a const map cannot insert; a function that was never called reads as 0.
long LibraryCalls::operator[](const std::string& function) const {
  const auto it = calls.find(function);
  return it == calls.end() ? 0 : it->second;
}

long LibraryCalls::StateCalls() const {
  long total = 0;
  for (const auto& entry : calls) {
    // The names are sorted by prefix: with 2 glUseProgram, 5 glDrawArrays and 3 FT_Load_Char calls
    // the total is 2.
    if (entry.first.compare(0, 2, "gl") == 0 && entry.first.compare(0, 6, "glDraw") != 0)
      total += entry.second;
  }
  return total;
}

LibraryCalls LibraryCalls::operator-(const LibraryCalls& earlier) const {
  LibraryCalls difference = *this;
  // Meant for a later snapshot minus an earlier one. Counts only grow, so 7 - 5 leaves 2, and
  // functions not called in between stay in the map with 0. The other way round gives negative
  // numbers.
  for (const auto& entry : earlier.calls) difference.calls[entry.first] -= entry.second;
  difference.uniformRegisters -= earlier.uniformRegisters;
  return difference;
}

// Returns a copy, so a snapshot stays as it was while the counting goes on.
LibraryCalls LibraryCalls::Now() { return g_counts; }

// __wrap_f counts and calls the library's f, which the linker names __real_f.
#define COUNTED(result, name, parameters, arguments) \
  extern "C" result __real_##name parameters;        \
  extern "C" result __wrap_##name parameters {       \
    ++g_counts.calls[#name];                         \
    return __real_##name arguments;                  \
  }

// The parameters must match the library's declaration, and the arguments must repeat them in
// order. This list and the linker's --wrap options have to change together: a wrapped function
// that is called but has no entry here leaves __wrap_ undefined, and an entry without its option
// leaves __real_ undefined.
COUNTED(FT_Error, FT_Load_Char, (FT_Face f, FT_ULong c, FT_Int32 l), (f, c, l))
COUNTED(FT_Error, FT_Load_Glyph, (FT_Face f, FT_UInt g, FT_Int32 l), (f, g, l))
COUNTED(void, glUseProgram, (GLuint p), (p))
COUNTED(GLint, glGetUniformLocation, (GLuint p, const GLchar* n), (p, n))
COUNTED(void, glUniform1f, (GLint l, GLfloat v), (l, v))
COUNTED(void, glUniform1i, (GLint l, GLint v), (l, v))
COUNTED(void, glUniform4f, (GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (l, x, y, z, w))
COUNTED(void, glUniformMatrix4fv, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))
COUNTED(void, glActiveTexture, (GLenum u), (u))
COUNTED(void, glBindTexture, (GLenum t, GLuint n), (t, n))
COUNTED(void, glTexImage2D,
        (GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint b, GLenum pf, GLenum ty,
         const void* p),
        (t, l, f, w, h, b, pf, ty, p))
COUNTED(void, glTexSubImage2D,
        (GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
         const void* p),
        (t, l, x, y, w, h, f, ty, p))
COUNTED(void, glBindSampler, (GLuint u, GLuint s), (u, s))
COUNTED(void, glSamplerParameteri, (GLuint s, GLenum p, GLint v), (s, p, v))
COUNTED(void, glPolygonMode, (GLenum f, GLenum m), (f, m))
COUNTED(void, glEnable, (GLenum c), (c))
COUNTED(void, glDisable, (GLenum c), (c))
COUNTED(void, glCullFace, (GLenum m), (m))
COUNTED(void, glFrontFace, (GLenum m), (m))
COUNTED(void, glDepthFunc, (GLenum f), (f))
COUNTED(void, glDepthMask, (GLboolean f), (f))
COUNTED(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
COUNTED(void, glBlendFuncSeparate, (GLenum s, GLenum d, GLenum sa, GLenum da), (s, d, sa, da))
COUNTED(void, glBindVertexArray, (GLuint a), (a))
COUNTED(void, glBindBuffer, (GLenum t, GLuint b), (t, b))
COUNTED(void, glBufferData, (GLenum t, GLsizeiptr s, const void* d, GLenum u), (t, s, d, u))
COUNTED(void, glEnableVertexAttribArray, (GLuint i), (i))
COUNTED(void, glDisableVertexAttribArray, (GLuint i), (i))
COUNTED(void, glVertexAttribPointer,
        (GLuint i, GLint s, GLenum t, GLboolean n, GLsizei st, const void* p), (i, s, t, n, st, p))
COUNTED(void, glVertexAttrib4fv, (GLuint i, const GLfloat* v), (i, v))
COUNTED(void, glDrawArrays, (GLenum m, GLint f, GLsizei c), (m, f, c))
COUNTED(void, glDrawElements, (GLenum m, GLsizei c, GLenum t, const void* i), (m, c, t, i))

extern "C" void __real_glUniform4fv(GLint l, GLsizei n, const GLfloat* v);
// Written out by hand because it also adds up n: one call that uploads 4 vectors counts as 1 call
// and 4 registers.
extern "C" void __wrap_glUniform4fv(GLint l, GLsizei n, const GLfloat* v) {
  ++g_counts.calls["glUniform4fv"];
  g_counts.uniformRegisters += n;
  __real_glUniform4fv(l, n, v);
}
