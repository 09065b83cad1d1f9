/*
 * Finds an installed font with fontconfig, opens and sizes it with FreeType, and renders single
 * characters to coverage images. Open goes from request to file to sized face, and releases the
 * FreeType objects it holds when a step fails. Each GfxFace owns its own library and face, and
 * Render overwrites that face's single glyph slot, so the pixels are copied out before the next
 * call.
 */
#include "GfxFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "D3D9Types.h"

#include <algorithm>

namespace {

FT_Face Face(void* p) { return static_cast<FT_Face>(p); }

// The font file fontconfig prefers for the request.
bool FindFontFile(const char* family, unsigned weight, bool italic, std::string* file, int* index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // A weight of 0 is taken as 400, then mapped from the OpenType scale to fontconfig's own.
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      FcWeightFromOpenType(static_cast<int>(weight ? weight : 400)));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  bool found = false;
  FcChar8* path = nullptr;
  // path points into match, so it is copied to the caller's string before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    found = true;
  }
  if (match) FcPatternDestroy(match);
  return found;
}

}  // namespace

GfxFace* GfxFace::Open(const char* family, int height, unsigned weight, bool italic) {
  std::string file;
  int index = 0;
  if (height <= 0 || !FindFontFile(family, weight, italic, &file, &index)) {
    GfxSetLastError("no installed font for \"%s\" at height %d", family, height);
    return nullptr;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    GfxSetLastError("FreeType cannot start");
    return nullptr;
  }
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) {
    GfxSetLastError("%s: FreeType cannot load the font", file.c_str());
    FT_Done_FreeType(library);
    return nullptr;
  }
  // Size the face so that ascent plus descent make the requested cell, as a GDI font height does.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(height) * 64, 0,
                             0};
  // The requested height is in 26.6 fixed point, hence the factor 64; the zero width follows the
  // height's scale.
  if (FT_Request_Size(face, &request) != 0) {
    GfxSetLastError("%s: no size %d", file.c_str(), height);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nullptr;
  }
  GfxFace* result = new GfxFace(library, face, file);
  // Both distances are rounded up to whole pixels: an ascender of 1229 units gives (1229 + 63) >>
  // 6 = 20 and a descender of -307 gives 5, so the line height is 25.
  result->m_ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  result->m_lineHeight =
      result->m_ascent + static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  return result;
}

GfxFace::GfxFace(void* library, void* face, const std::string& file)
    : m_library(library), m_face(face), m_file(file) {}

GfxFace::~GfxFace() {
  // The face belongs to the library, so it goes first.
  FT_Done_Face(Face(m_face));
  FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool GfxFace::Render(unsigned char character, GfxGlyphImage* glyph) const {
  *glyph = GfxGlyphImage();
  FT_Face face = Face(m_face);
  if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot g = face->glyph;
  glyph->advance = g->advance.x;
  glyph->left = g->bitmap_left;
  glyph->top = g->bitmap_top;
  glyph->width = static_cast<int>(g->bitmap.width);
  glyph->rows = static_cast<int>(g->bitmap.rows);
  glyph->coverage.resize(static_cast<size_t>(glyph->width) * glyph->rows);
  for (int row = 0; row < glyph->rows; ++row) {
    // pitch is the distance between rows and may exceed the width, so rows are copied one by one
    // into a packed image. A glyph without ink has zero rows and leaves coverage empty.
    const unsigned char* line = g->bitmap.buffer + static_cast<ptrdiff_t>(row) * g->bitmap.pitch;
    std::copy(line, line + glyph->width,
              glyph->coverage.begin() + static_cast<ptrdiff_t>(row) * glyph->width);
  }
  return true;
}
