/*
 * Packs images left to right on shelves and stacks the shelves downwards, enlarging the picture
 * when an image does not fit. Add picks the place, copies the pixels and widens the range of
 * changed rows, which TakeChangedRows reports and empties.
 */
#include "GfxGlyphAtlas.h"

#include <algorithm>

namespace {

const int kMinimumWidth = 512;
const int kMinimumHeight = 64;

int PowerOfTwoAtLeast(int n, int start) {
  int size = start;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

GfxGlyphAtlas::Place GfxGlyphAtlas::Add(int width, int height, const uint8_t* coverage) {
  // At width 512, an image 20 wide no longer fits at x = 500, since 520 exceeds 512. The first
  // image of an empty atlas also comes through here, but the shelf height is still 0, so nothing
  // moves.
  if (m_shelfX + width > m_width) {  // the open shelf is full: open the next one
    m_shelfY += m_shelfHeight;
    m_shelfX = 0;
    m_shelfHeight = 0;
  }
  Grow(std::max(width, m_width), m_shelfY + height);
  const Place place{m_shelfX, m_shelfY};
  for (int row = 0; row < height; ++row) {
    std::copy(coverage + static_cast<size_t>(row) * width,
              coverage + static_cast<size_t>(row + 1) * width,
              m_pixels.begin() + static_cast<std::ptrdiff_t>(place.y + row) * m_width + place.x);
  }
  m_shelfX += width;
  m_shelfHeight = std::max(m_shelfHeight, height);
  // Equal bounds mean an empty range; it restarts at this place, or the minimum would stay at row
  // 0.
  if (m_changedTop == m_changedBottom) m_changedTop = m_changedBottom = place.y;
  m_changedTop = std::min(m_changedTop, place.y);
  m_changedBottom = std::max(m_changedBottom, place.y + height);
  return place;
}

bool GfxGlyphAtlas::TakeChangedRows(int* top, int* bottom) {
  if (m_changedTop == m_changedBottom) return false;
  *top = m_changedTop;
  *bottom = m_changedBottom;
  m_changedTop = m_changedBottom = 0;
  return true;
}

void GfxGlyphAtlas::Grow(int width, int height) {
  if (width <= m_width && height <= m_height) return;
  const int newWidth = PowerOfTwoAtLeast(width, std::max(m_width, kMinimumWidth));
  const int newHeight = PowerOfTwoAtLeast(height, std::max(m_height, kMinimumHeight));
  std::vector<uint8_t> pixels(static_cast<size_t>(newWidth) * newHeight, 0);
  // A wider picture has a longer row stride, so old rows are copied one at a time.
  for (int row = 0; row < m_height; ++row) {
    std::copy(m_pixels.begin() + static_cast<std::ptrdiff_t>(row) * m_width,
              m_pixels.begin() + static_cast<std::ptrdiff_t>(row + 1) * m_width,
              pixels.begin() + static_cast<std::ptrdiff_t>(row) * newWidth);
  }
  m_pixels.swap(pixels);
  m_width = newWidth;
  m_height = newHeight;
}
