// Coverage images packed in shelves of one single-channel picture, the memory side of a glyph
// texture. It grows as images are added, keeping every place already handed out, and tells which
// rows have changed since it was last asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GfxGlyphAtlas {
public:
  struct Place {
    int x, y;
  };

  // Copies a width x height image, rows from the top, into a free place.
  Place Add(int width, int height, const uint8_t* coverage);
  uint8_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const uint8_t* Pixels() const { return m_pixels.data(); }
  // The rows [top, bottom) written since the last call; false when there are none.
  bool TakeChangedRows(int* top, int* bottom);

private:
  // Makes the picture at least width x height, old places unchanged.
  void Grow(int width, int height);

  std::vector<uint8_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
  int m_shelfX = 0;       // where the open shelf continues
  int m_shelfY = 0;       // top of the open shelf
  int m_shelfHeight = 0;  // tallest image on it
  int m_changedTop = 0;
  int m_changedBottom = 0;
};
