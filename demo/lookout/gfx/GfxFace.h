// One installed font face at one pixel size, found through fontconfig and rasterised by FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One character as FreeType renders it: its coverage, where that lies against the pen position
// on the baseline, and how far the pen moves on.
struct GfxGlyphImage {
  long advance = 0;  // 26.6 fixed point
  int left = 0;      // of the coverage, right of the pen
  int top = 0;       // of the coverage, above the baseline
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // 0 to 255, rows from the top
};

class GfxFace {
public:
  // The best installed match for the family name; null with GfxGetLastError() when none loads.
  // height is the character cell (ascent plus descent) in pixels.
  static GfxFace* Open(const char* family, int height, unsigned weight, bool italic);
  ~GfxFace();
  GfxFace(const GfxFace&) = delete;
  GfxFace& operator=(const GfxFace&) = delete;

  // A character taken as Latin-1; false, leaving the glyph empty, when the face has no image of it.
  bool Render(unsigned char character, GfxGlyphImage* glyph) const;
  // The baseline's distance from the top of a line, and the line's height.
  int Ascent() const { return m_ascent; }
  int LineHeight() const { return m_lineHeight; }
  const std::string& File() const { return m_file; }

private:
  GfxFace(void* library, void* face, const std::string& file);

  void* m_library;  // FT_Library
  void* m_face;     // FT_Face
  std::string m_file;
  int m_ascent = 0;
  int m_lineHeight = 0;
};
