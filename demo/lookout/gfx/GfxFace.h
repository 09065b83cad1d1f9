// One installed font face at one pixel size, found through fontconfig and rasterised by FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GfxFace {
public:
    // The best installed match for the family name; null with GfxGetLastError() when none loads.
    // height is the character cell (ascent plus descent) in pixels.
    static GfxFace* Open(const char* family, int height, unsigned weight, bool italic);
    ~GfxFace();
    GfxFace(const GfxFace&) = delete;
    GfxFace& operator=(const GfxFace&) = delete;

    // The size of one line of text (bytes taken as Latin-1 characters).
    void Measure(const std::string& text, int* width, int* height) const;
    // Coverage 0 to 255 of the text drawn with its cell's top-left corner at (0, 0), row 0 at the top.
    void Render(const std::string& text, int width, int height, std::vector<uint8_t>* coverage) const;
    const std::string& File() const { return m_file; }

private:
    GfxFace(void* library, void* face, const std::string& file);

    void* m_library;  // FT_Library
    void* m_face;     // FT_Face
    std::string m_file;
    int m_ascent = 0;
    int m_lineHeight = 0;
};
