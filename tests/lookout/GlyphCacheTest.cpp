/*
 * Checks that text cut into rectangles from a glyph atlas looks the same as the whole line drawn
 * as one picture. Reference builds that picture straight from the face, while the tests ask the
 * cache to measure and lay out the same text and copy the atlas texels to where the rectangles
 * say. The cache tests run once for each font in the list at the end. A separate test fills the
 * atlas alone and checks that its growth moves nothing.
 */
#include "D3D9Types.h"
#include "GfxGlyphCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A line as one coverage picture of its box: every glyph at its whole-pixel place from the pen,
// each pixel the largest coverage of any glyph, cut to the box.
std::vector<uint8_t> Reference(const GfxFace& face, const std::string& text, int width,
                               int height) {
  // One byte of coverage per pixel, row by row. The cast makes the product a size_t, and an empty
  // line of width 0 simply gives an empty picture.
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height, 0);
  long pen = 0;
  for (unsigned char character : text) {
    GfxGlyphImage glyph;
    // A character that cannot be rendered is skipped and does not move the pen.
    if (!face.Render(character, &glyph)) continue;
    for (int row = 0; row < glyph.rows; ++row) {
      for (int col = 0; col < glyph.width; ++col) {
        // The pen counts 64ths of a pixel and is cut to whole pixels only here, so fractions carry
        // over: two advances of 360 give 720 >> 6 = 11, not 5 + 5. The baseline lies Ascent() rows
        // down, and glyph.top is the distance from it up to the image's first row.
        const int x = static_cast<int>(pen >> 6) + glyph.left + col,
                  y = face.Ascent() - glyph.top + row;
        if (x < 0 || x >= width || y < 0 || y >= height) continue;
        uint8_t& pixel = picture[static_cast<size_t>(y) * width + x];
        pixel = std::max(pixel, glyph.coverage[static_cast<size_t>(row) * glyph.width + col]);
      }
    }
    pen += glyph.advance;
  }
  return picture;
}

struct Font {
  const char* family;
  int height;
};

class GlyphCacheTest : public ::testing::TestWithParam<Font> {
protected:
  void SetUp() override {
    GfxFace* face = GfxFace::Open(GetParam().family, GetParam().height, 400, false);
    // Opening must succeed before the cache takes ownership of the face. A fatal failure in SetUp
    // keeps the test body from running with an empty m_cache.
    ASSERT_NE(face, nullptr) << GfxGetLastError();
    m_cache.reset(new GfxGlyphCache(std::unique_ptr<GfxFace>(face)));
  }
  std::unique_ptr<GfxGlyphCache> m_cache;
};

// Texts with glyphs whose ink meets their neighbours' ("rt", "ff", "/7", "(j") and without.
const char* const kTexts[] = {"AoI Entities: 21",
                              "try rt r0 /7 f/ Direction",
                              "ffTy (j fw",
                              "jjj",
                              " ",
                              "",
                              "Position: -12.50, 25.00, 0.00"};

// Pastes the rectangles into an empty box of the measured size and compares every pixel with
// Reference. Where neighbouring glyphs overlap, the larger coverage must win, and it must come
// from a single rectangle.
TEST_P(GlyphCacheTest, RectanglesShowTheLineAsOnePictureWouldAndShareNoInk) {
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    int width = 0, height = 0;
    m_cache->Measure(text, &width, &height);
    EXPECT_EQ(height, m_cache->Face().LineHeight());
    std::vector<GfxTextQuad> quads;
    m_cache->Layout(text, width, height, &quads);
    std::vector<uint8_t> drawn(static_cast<size_t>(width) * height, 0);
    for (const GfxTextQuad& q : quads) {
      // The bounds are asserted, not just expected, because the loops below index the picture with
      // these coordinates.
      ASSERT_GE(q.x, 0);
      ASSERT_GE(q.y, 0);
      ASSERT_LE(q.x + q.width, width);
      ASSERT_LE(q.y + q.height, height);
      for (int row = 0; row < q.height; ++row) {
        for (int col = 0; col < q.width; ++col) {
          const uint8_t ink = m_cache->Atlas().At(q.source.x + col, q.source.y + row);
          // Rectangles may overlap where they are blank; only a second one with ink on the same
          // pixel is an error.
          if (ink == 0) continue;
          uint8_t& pixel = drawn[static_cast<size_t>(q.y + row) * width + q.x + col];
          EXPECT_EQ(pixel, 0) << "two rectangles ink (" << q.x + col << ", " << q.y + row << ")";
          pixel = ink;
        }
      }
    }
    EXPECT_EQ(drawn, Reference(m_cache->Face(), text, width, height));
  }
}

TEST_P(GlyphCacheTest, ABoxSmallerThanTheLineCutsTheRectangles) {
  int width = 0, height = 0;
  m_cache->Measure("ffTy (j", &width, &height);
  std::vector<GfxTextQuad> quads;
  // The box is half the line's width and three rows short, so rectangles must be trimmed at the
  // right and bottom edges. The check for an empty list keeps the loop from passing without
  // testing anything.
  m_cache->Layout("ffTy (j", width / 2, height - 3, &quads);
  ASSERT_FALSE(quads.empty());
  for (const GfxTextQuad& q : quads) {
    EXPECT_LE(q.x + q.width, width / 2);
    EXPECT_LE(q.y + q.height, height - 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphCacheTest,
                         ::testing::Values(Font{"宋体", 12}, Font{"Arial", 40},
                                           Font{"DejaVu Sans", 9}),
                         [](const ::testing::TestParamInfo<Font>& tested) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the family names here. The height stands in for them, so no two
                           // fonts in the list may share one.
                           return "Height" + std::to_string(tested.param.height);
                         });

TEST(GlyphAtlasTest, GrowsKeepingEveryPlaceAndReportsTheRowsWritten) {
  // Shades run from 1 to 250 and are never 0, so a written texel cannot pass for a blank one.
  const auto shade = [](int i) { return static_cast<uint8_t>(i % 250 + 1); };
  GfxGlyphAtlas atlas;
  int top = 0, bottom = 0;
  EXPECT_FALSE(atlas.TakeChangedRows(&top, &bottom));
  std::vector<GfxGlyphAtlas::Place> places;
  // Widths run from 10 to 32 and heights from 8 to 24, and no pair of sizes repeats within 300
  // images, so the atlas has to pack uneven shapes. After each one the changed rows must cover it,
  // bottom being one past the last row, and a second take must report nothing.
  for (int i = 0; i < 300; ++i) {
    const int width = 10 + i % 23, height = 8 + i % 17;
    const std::vector<uint8_t> image(static_cast<size_t>(width) * height, shade(i));
    places.push_back(atlas.Add(width, height, image.data()));
    ASSERT_TRUE(atlas.TakeChangedRows(&top, &bottom));
    EXPECT_LE(top, places.back().y);
    EXPECT_GE(bottom, places.back().y + height);
    EXPECT_FALSE(atlas.TakeChangedRows(&top, &bottom));
  }
  const std::vector<uint8_t> wide(700 * 3, 0xEE);
  places.push_back(atlas.Add(700, 3, wide.data()));
  EXPECT_GE(atlas.Width(), 700);
  // Looks again at the earlier places after the widest image has gone in. The sizes are recomputed
  // from i as above, and the first and last texel of each image must still hold its shade.
  for (int i = 0; i < 300; ++i) {
    const int width = 10 + i % 23, height = 8 + i % 17;
    ASSERT_LE(places[i].x + width, atlas.Width());
    ASSERT_LE(places[i].y + height, atlas.Height());
    EXPECT_EQ(atlas.At(places[i].x, places[i].y), shade(i));
    EXPECT_EQ(atlas.At(places[i].x + width - 1, places[i].y + height - 1), shade(i));
  }
  EXPECT_EQ(atlas.At(places.back().x + 699, places.back().y + 2), 0xEE);
}

}  // namespace
