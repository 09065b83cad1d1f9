/*
 * Translates shader assembly line by line into the body of a GLSL main function. Run strips
 * comments and splits each line into opcode and operands, Statement checks them and appends one
 * GLSL assignment per instruction, and the operand parsers turn registers into GLSL names. The
 * first failure stops the loop with its line number. Only after the last line does Run wrap the
 * body in the declarations and the final position mapping.
 */
#include "VertexShaderTranslator.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace {

const int kConstants = 96;
const int kTemporaries = 12;
const int kInputs = 16;

struct Operand {
  std::string glsl;  // the register as GLSL, e.g. "c[4]" or "r0"
  std::string mask;  // write mask or source swizzle, "" for all of xyzw
  bool negate = false;
};

// Serves a single Run: the line count, the declared inputs and the body build up and are never
// reset.
class Translator {
public:
  bool Run(const std::string& source, std::string* glsl, std::string* error);

private:
  // Returns false so that callers can report and leave in one statement.
  bool Fail(const std::string& text) {
    std::ostringstream out;
    out << "line " << m_line << ": " << text;
    m_error = out.str();
    return false;
  }
  bool Statement(const std::string& opcode, const std::vector<std::string>& args);
  bool ParseRegister(const std::string& text, bool destination, Operand* out);
  bool ParseSource(const std::string& text, Operand* out);
  bool ParseDestination(const std::string& text, Operand* out);
  static std::string Source(const Operand& src, const std::string& pick);
  bool Expect(const std::vector<std::string>& args, size_t count, const std::string& opcode);

  int m_line = 0;
  bool m_versionSeen = false;
  bool m_positionWritten = false;
  bool m_declared[kInputs] = {};
  std::ostringstream m_body;
  std::string m_error;
};

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A write mask must name components in strictly rising order, so xz passes but zx and xx fail. A
// source swizzle may reorder and repeat them.
bool ValidComponents(const std::string& s, bool ordered) {
  static const std::string kOrder = "xyzw";
  if (s.empty() || s.size() > 4) return false;
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t at = kOrder.find(s[i]);
    if (at == std::string::npos) return false;
    if (ordered && i > 0 && at <= last) return false;
    last = at;
  }
  return true;
}

// Two digits at most keep the conversion from overflowing. The limit itself is out of range: c95
// passes, c96 does not.
bool ParseIndex(const std::string& digits, int limit, int* index) {
  if (digits.empty() || digits.size() > 2) return false;
  for (char ch : digits) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  *index = std::stoi(digits);
  return *index < limit;
}

bool Translator::ParseRegister(const std::string& text, bool destination, Operand* out) {
  const size_t dot = text.find('.');
  const std::string name = text.substr(0, dot);
  if (dot != std::string::npos) {
    out->mask = text.substr(dot + 1);
    if (!ValidComponents(out->mask, destination))
      return Fail("bad component selection '" + text + "'");
  }
  int index = 0;
  if (destination) {
    if (name == "oPos") {
      out->glsl = "oPos";
      return true;
    }
    if (name == "oD0") {
      out->glsl = "oD0";
      return true;
    }
    // For an empty name, name[0] is the terminating null, so it falls through to the error.
    if (name[0] == 'r' && ParseIndex(name.substr(1), kTemporaries, &index)) {
      out->glsl = name;
      return true;
    }
    return Fail("cannot write to '" + name + "'");
  }
  if (name.empty()) return Fail("missing register");
  if (name[0] == 'c' && ParseIndex(name.substr(1), kConstants, &index)) {
    // Statement reads the index back out of this text for m4x4, so the form must stay the same in
    // both places.
    out->glsl = "c[" + std::to_string(index) + "]";
    return true;
  }
  if (name[0] == 'r' && ParseIndex(name.substr(1), kTemporaries, &index)) {
    out->glsl = name;
    return true;
  }
  if (name[0] == 'v' && ParseIndex(name.substr(1), kInputs, &index)) {
    if (!m_declared[index]) return Fail("input '" + name + "' is not declared");
    // Every declared input reads the same attribute, since dcl_position is the only declaration
    // accepted.
    out->glsl = "a_position";
    return true;
  }
  return Fail("cannot read from '" + name + "'");
}

bool Translator::ParseSource(const std::string& text, Operand* out) {
  std::string t = text;
  if (!t.empty() && t[0] == '-') {
    // Set but never cleared, so the caller has to pass a fresh Operand.
    out->negate = true;
    t = Trim(t.substr(1));
  }
  return ParseRegister(t, false, out);
}

bool Translator::ParseDestination(const std::string& text, Operand* out) {
  return ParseRegister(text, true, out);
}

// The source's components that land in the written components `pick` (all four when empty).
std::string Translator::Source(const Operand& src, const std::string& pick) {
  static const std::string kOrder = "xyzw";
  std::string swizzle = src.mask.empty() ? kOrder : src.mask;
  while (swizzle.size() < 4)
    swizzle += swizzle.back();  // a short swizzle repeats its last component
  std::string chosen;
  // Each written component picks the swizzle letter at its own position. For mov r0.yw, c3.xz the
  // swizzle grows to xzzz, y and w both pick z, and the source becomes c[3].zz.
  for (char c : (pick.empty() ? kOrder : pick)) chosen += swizzle[kOrder.find(c)];
  std::string value = src.glsl + "." + chosen;
  return src.negate ? "(-" + value + ")" : value;
}

bool Translator::Expect(const std::vector<std::string>& args, size_t count,
                        const std::string& opcode) {
  if (args.size() == count) return true;
  return Fail("'" + opcode + "' takes " + std::to_string(count) + " operands");
}

bool Translator::Statement(const std::string& opcode, const std::vector<std::string>& args) {
  // Only the first statement may be the version; a later vs_1_1 ends up as an unsupported
  // instruction.
  if (!m_versionSeen) {
    if (opcode != "vs_1_1" || !args.empty()) return Fail("the shader must start with vs_1_1");
    m_versionSeen = true;
    return true;
  }
  if (opcode == "dcl_position") {
    int index = 0;
    if (!Expect(args, 1, opcode)) return false;
    if (args[0].size() < 2 || args[0][0] != 'v' ||
        !ParseIndex(args[0].substr(1), kInputs, &index)) {
      return Fail("dcl_position needs an input register v0 to v15");
    }
    // Has to come before the first use of the input, because ParseRegister refuses undeclared
    // ones.
    m_declared[index] = true;
    return true;
  }
  Operand dst;
  if (opcode == "mov") {
    Operand src;
    if (!Expect(args, 2, opcode) || !ParseDestination(args[0], &dst) || !ParseSource(args[1], &src))
      return false;
    m_body << "    " << dst.glsl << (dst.mask.empty() ? "" : "." + dst.mask) << " = "
           << Source(src, dst.mask) << ";\n";
  } else if (opcode == "dp4") {
    Operand a, b;
    if (!Expect(args, 3, opcode) || !ParseDestination(args[0], &dst) || !ParseSource(args[1], &a) ||
        !ParseSource(args[2], &b)) {
      return false;
    }
    // The dot product is one number, so it is spread over the written components: a mask of xy
    // gives vec2(dot(...)), a single component the bare dot.
    const size_t n = dst.mask.empty() ? 4 : dst.mask.size();
    const std::string dot = "dot(" + Source(a, "") + ", " + Source(b, "") + ")";
    m_body << "    " << dst.glsl << (dst.mask.empty() ? "" : "." + dst.mask) << " = "
           << (n == 1 ? dot : "vec" + std::to_string(n) + "(" + dot + ")") << ";\n";
  } else if (opcode == "m4x4") {
    Operand a, b;
    if (!Expect(args, 3, opcode) || !ParseDestination(args[0], &dst) || !ParseSource(args[1], &a) ||
        !ParseSource(args[2], &b)) {
      return false;
    }
    // Of the register texts ParseRegister produces for a source, only those of constants begin
    // with c.
    if (!dst.mask.empty() || !b.mask.empty() || b.negate || b.glsl[0] != 'c') {
      return Fail("m4x4 writes a whole register from four whole constant registers");
    }
    // Conversion stops at the bracket, so c[4] yields 4. The last usable start is 92, which reads
    // c92 to c95.
    const int first = std::stoi(b.glsl.substr(2));
    if (first + 3 >= kConstants) return Fail("m4x4 reads past c95");
    // All four rows go into one assignment, so a register that is both source and destination is
    // read whole before it changes.
    m_body << "    " << dst.glsl << " = vec4(";
    for (int row = 0; row < 4; ++row) {
      m_body << (row ? ", " : "") << "dot(" << Source(a, "") << ", c[" << first + row << "])";
    }
    m_body << ");\n";
  } else {
    return Fail("unsupported instruction '" + opcode + "'");
  }
  // A write to some components of oPos is enough; the others keep the preset 0, 0, 0, 1.
  if (dst.glsl == "oPos") m_positionWritten = true;
  return true;
}

// Writes *glsl on success and *error on failure, leaving the other untouched.
bool Translator::Run(const std::string& source, std::string* glsl, std::string* error) {
  std::istringstream lines(source);
  std::string line;
  bool ok = true;
  while (ok && std::getline(lines, line)) {
    ++m_line;
    // A marker that is absent gives npos, the largest value, so the minimum is the earlier marker,
    // or the whole line if there is none.
    const size_t comment = std::min(line.find(';'), line.find("//"));
    line = Trim(line.substr(0, comment));
    if (line.empty()) continue;
    size_t end = 0;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    const std::string opcode = line.substr(0, end);
    std::vector<std::string> args;
    std::istringstream rest(line.substr(end));
    std::string arg;
    while (std::getline(rest, arg, ',')) args.push_back(Trim(arg));
    if (args.size() == 1 && args[0].empty()) args.clear();
    ok = Statement(opcode, args);
  }
  // Statement never runs for a source of blank lines and comments, so a missing version is caught
  // here.
  if (ok && !m_versionSeen) ok = Fail("the shader must start with vs_1_1");
  if (ok && !m_positionWritten) ok = Fail("the shader never writes oPos");
  if (!ok) {
    *error = m_error;
    return false;
  }
  std::ostringstream out;
  // GfxDrawProgram looks up c and u_yFlip by these names, and the array size has to match
  // kConstants.
  out << "#version 330 core\n"
         "layout(location = 0) in vec4 a_position;\n"
         "uniform vec4 c[96];\n"
         "uniform float u_yFlip;\n"
         "out vec4 v_color;\n"
         "out vec2 v_uv;\n"
         "void main() {\n"
         "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
         "    vec4 oD0 = vec4(1.0);\n";
  // Temporaries start at zero because reading an unset GLSL variable gives an undefined value.
  for (int i = 0; i < kTemporaries; ++i) out << "    vec4 r" << i << " = vec4(0.0);\n";
  // Depth 0 to w is stretched to -w to w: with w = 4, z = 0 becomes -4, z = 2 becomes 0 and z = 4
  // stays 4.
  out << m_body.str()
      << "    v_color = clamp(oD0, 0.0, 1.0);\n"
         "    v_uv = vec2(0.0);\n"
         "    gl_Position = vec4(oPos.x, oPos.y * u_yFlip, 2.0 * oPos.z - oPos.w, oPos.w);\n"
         "}\n";
  *glsl = out.str();
  return true;
}

}  // namespace

bool TranslateVertexShader(const std::string& source, std::string* glsl, std::string* error) {
  Translator translator;
  return translator.Run(source, glsl, error);
}
