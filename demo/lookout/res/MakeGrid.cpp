// Writes the ground texture: a 64 x 64 24-bit Windows bitmap of an earth-coloured tile crossed by
// darker grid lines every 16 texels, so that repeated tiles form one even grid.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeGrid output.bmp\n");
    return 1;
  }
  const uint32_t size = 64, cell = 16, line = 2;
  const uint32_t rowBytes = size * 3;  // a multiple of 4 already
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + rowBytes * size);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, size);
  Put32(out, size);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, rowBytes * size);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t y = 0; y < size; ++y) {
    for (uint32_t x = 0; x < size; ++x) {
      const bool edge = x % cell < line || y % cell < line;
      const uint32_t rgb = edge ? 0x4E5A3A : 0x8F9A6B;
      out.push_back(static_cast<uint8_t>(rgb));        // blue
      out.push_back(static_cast<uint8_t>(rgb >> 8));   // green
      out.push_back(static_cast<uint8_t>(rgb >> 16));  // red
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
