/*
 * Turns lines of text into rectangles of a glyph atlas. Measure and Layout both fetch glyphs
 * through GlyphOf, which renders a character on first use and keeps its coverage through Store.
 * Layout then places the images, groups those whose ink meets and has Merged compose each group
 * into one further atlas image. Glyphs and merged images stay cached, so laying out the same line
 * again renders nothing. Pens and advances count 1/64 pixel, image positions whole pixels.
 */
#include "GfxGlyphCache.h"

#include <algorithm>

GfxGlyphCache::GfxGlyphCache(std::unique_ptr<GfxFace> face) : m_face(std::move(face)) {}

// A character the face fails to render is remembered too, with no advance and no image, so it is
// not tried again. Glyphs are held by pointer and never replaced, so Layout can keep addresses of
// their images.
const GfxGlyphCache::Glyph& GfxGlyphCache::GlyphOf(unsigned char character) {
  std::unique_ptr<Glyph>& glyph = m_glyphs[character];
  if (!glyph) {
    glyph.reset(new Glyph);
    GfxGlyphImage rendered;
    if (m_face->Render(character, &rendered)) {
      glyph->advance = rendered.advance;
      glyph->image = Store(rendered.left, rendered.top, rendered.width, rendered.rows,
                           rendered.coverage.data());
    }
  }
  return *glyph;
}

GfxGlyphCache::Image GfxGlyphCache::Store(int left, int top, int width, int height,
                                          const uint8_t* coverage) {
  Image image;
  image.left = left;
  image.top = top;
  // An empty image takes no atlas room. Its width stays 0, by which Layout skips it.
  if (width > 0 && height > 0) {
    image.width = width;
    image.height = height;
    image.place = m_atlas.Add(width, height, coverage);
  }
  return image;
}

void GfxGlyphCache::Measure(const std::string& text, int* width, int* height) {
  // The sum is rounded up to whole pixels: 130 gives (130 + 63) >> 6 = 3.
  long pen = 0;
  for (unsigned char character : text) pen += GlyphOf(character).advance;
  *width = static_cast<int>((pen + 63) >> 6);
  *height = m_face->LineHeight();
}

bool GfxGlyphCache::InkMeets(const Placed& a, const Placed& b) const {
  // The overlap of the two images in box coordinates. When they lie apart it is empty and neither
  // loop finds a pixel.
  const int left = std::max(a.x, b.x), right = std::min(a.x + a.image->width, b.x + b.image->width);
  const int top = std::max(a.y, b.y),
            bottom = std::min(a.y + a.image->height, b.y + b.image->height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (m_atlas.At(a.image->place.x + x - a.x, a.image->place.y + y - a.y) != 0 &&
          m_atlas.At(b.image->place.x + x - b.x, b.image->place.y + y - b.y) != 0) {
        return true;
      }
    }
  }
  return false;
}

const GfxGlyphCache::Image& GfxGlyphCache::Merged(const std::string& text,
                                                  const std::vector<Placed>& placed, size_t first,
                                                  size_t last) {
  const long pen = placed[first].pen;
  // The glyphs' places relative to each other follow from their characters and the fraction of
  // a pixel the pen stands at.
  const size_t begin = placed[first].character, end = placed[last].character + 1;
  // The fraction matters: with an advance of 100, a pen at 0 puts the next glyph 1 pixel on, but a
  // pen at 30 puts it at 130 >> 6 = 2.
  const std::string key = text.substr(begin, end - begin) + static_cast<char>(pen & 63);
  auto found = m_merged.find(key);
  if (found != m_merged.end()) return found->second;
  int left = placed[first].x, top = placed[first].y, right = left, bottom = top;
  for (size_t i = first; i <= last; ++i) {
    left = std::min(left, placed[i].x);
    top = std::min(top, placed[i].y);
    right = std::max(right, placed[i].x + placed[i].image->width);
    bottom = std::max(bottom, placed[i].y + placed[i].image->height);
  }
  const int width = right - left, height = bottom - top;
  std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
  for (size_t i = first; i <= last; ++i) {
    const Image& image = *placed[i].image;
    for (int row = 0; row < image.height; ++row) {
      for (int col = 0; col < image.width; ++col) {
        uint8_t& pixel = coverage[static_cast<size_t>(placed[i].y - top + row) * width +
                                  placed[i].x - left + col];
        // The maximum stays within a byte, where a sum such as 200 + 100 would not.
        pixel = std::max(pixel, m_atlas.At(image.place.x + col, image.place.y + row));
      }
    }
  }
  const int ascent = m_face->Ascent();
  // Turned back into distances from the first pen and the baseline, so Layout can place the result
  // like a single glyph, at whichever pixel the run starts.
  const Image merged =
      Store(left - static_cast<int>(pen >> 6), ascent - top, width, height, coverage.data());
  return m_merged.emplace(key, merged).first->second;
}

void GfxGlyphCache::Layout(const std::string& text, int width, int height,
                           std::vector<GfxTextQuad>* quads) {
  quads->clear();
  const int ascent = m_face->Ascent();
  std::vector<Placed> placed;
  long pen = 0;
  int leftmost = 0;     // the smallest distance of an image from its pen
  bool forward = true;  // no advance moves the pen back
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphOf(static_cast<unsigned char>(text[i]));
    if (glyph.image.width > 0) {
      placed.push_back({i, pen, static_cast<int>(pen >> 6) + glyph.image.left,
                        ascent - glyph.image.top, &glyph.image});
      leftmost = std::min(leftmost, glyph.image.left);
    }
    pen += glyph.advance;
    forward = forward && glyph.advance >= 0;
  }

  // reach[i]: the last later image whose ink meets that of image i, or i itself.
  std::vector<size_t> reach(placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    reach[i] = i;
    const int right = placed[i].x + placed[i].image->width;
    for (size_t j = i + 1; j < placed.size(); ++j) {
      // With pens that never move back, each later image starts at its pen plus leftmost or
      // further right. If right is 12 and leftmost is -1, a pen at pixel 13 ends the search.
      if (forward && static_cast<int>(placed[j].pen >> 6) + leftmost >= right)
        break;  // nor can any later one
      if (InkMeets(placed[i], placed[j])) reach[i] = j;
    }
  }
  // A run of images ends where none of them reaches further; a run of several is drawn merged.
  for (size_t first = 0; first < placed.size();) {
    size_t last = reach[first];
    // The bound grows while the loop runs, which follows chains: if image 0 meets 1 and 1 meets 3,
    // the run is 0 to 3, including 2 even if it touches none.
    for (size_t i = first; i <= last; ++i) last = std::max(last, reach[i]);
    const Image& image = first == last ? *placed[first].image : Merged(text, placed, first, last);
    const int x = static_cast<int>(placed[first].pen >> 6) + image.left, y = ascent - image.top;
    // Cut to the box.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + image.width, width), bottom = std::min(y + image.height, height);
    if (left < right && top < bottom) {
      // What is cut at the left or top is skipped in the source as well: an image 10 wide at x =
      // -3 becomes 7 wide at 0, read from its fourth column.
      quads->push_back({left,
                        top,
                        right - left,
                        bottom - top,
                        {image.place.x + left - x, image.place.y + top - y}});
    }
    first = last + 1;
  }
}
