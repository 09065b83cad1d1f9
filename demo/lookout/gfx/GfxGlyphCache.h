// The glyphs of one face at one size, each rendered once and packed into an atlas, and lines of
// text laid out from them as rectangles of that atlas.
#pragma once

#include "GfxFace.h"
#include "GfxGlyphAtlas.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A rectangle of the atlas drawn at (x, y) of the line's box, whose top-left corner is (0, 0).
struct GfxTextQuad {
  int x, y, width, height;
  GfxGlyphAtlas::Place source;
};

class GfxGlyphCache {
public:
  explicit GfxGlyphCache(std::unique_ptr<GfxFace> face);

  const GfxFace& Face() const { return *m_face; }
  const GfxGlyphAtlas& Atlas() const { return m_atlas; }
  GfxGlyphAtlas& Atlas() { return m_atlas; }

  // The size of one line of text, bytes taken as Latin-1 characters.
  void Measure(const std::string& text, int* width, int* height);
  // The rectangles that show the line inside its box of width x height, cut to that box. Glyphs
  // are placed at whole pixels from the pen; where the ink of several glyphs meets, one
  // rectangle shows the larger coverage of each pixel, so no two rectangles share an inked pixel.
  void Layout(const std::string& text, int width, int height, std::vector<GfxTextQuad>* quads);

private:
  // Coverage in the atlas, placed against a pen position on the baseline.
  struct Image {
    int left = 0, top = 0;  // right of the pen, above the baseline
    int width = 0, height = 0;
    GfxGlyphAtlas::Place place{0, 0};
  };
  struct Glyph {
    long advance = 0;  // 26.6 fixed point
    Image image;
  };
  // A glyph's image at its place in the line's box.
  struct Placed {
    size_t character;  // index in the text
    long pen;          // before the glyph, 26.6 fixed point
    int x, y;
    const Image* image;
  };

  const Glyph& GlyphOf(unsigned char character);
  Image Store(int left, int top, int width, int height, const uint8_t* coverage);
  bool InkMeets(const Placed& a, const Placed& b) const;
  // One image of the glyphs placed[first..last], each pixel the largest coverage of any of them.
  const Image& Merged(const std::string& text, const std::vector<Placed>& placed, size_t first,
                      size_t last);

  std::unique_ptr<GfxFace> m_face;
  GfxGlyphAtlas m_atlas;
  std::unique_ptr<Glyph> m_glyphs[256];
  std::map<std::string, Image> m_merged;  // by the characters and the pen's fraction of a pixel
};
