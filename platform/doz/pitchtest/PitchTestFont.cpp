/*
 * Draws labels from a built-in 5x7 bitmap font, scaled by a whole number. Glyphs are found by a
 * linear search of a small table; isInked reads one bit of a glyph row, and drawTextRow uses it to
 * ink one pixel row of a string, black, into an RGB buffer, with clipping at both ends.
 */
#include "doz/pitchtest/PitchTestFont.h"

#include <algorithm>

namespace vx_doz {

namespace {

// One glyph: its character and seven rows of bits, top row first.
struct Glyph {
    char ch;
    uint8_t rows[PitchTestFont::kGlyphHeight];  // bit 4 is the leftmost column
};

// Classic 5x7 shapes; the digits are drawn with open counters so that 3, 8 and 9 stay
// distinct when the print is read at arm's length through a lens sheet.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
};

// Linear search, first match wins; null for a character the table lacks.
const Glyph* findGlyph(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.ch == c)
            return &g;
    return nullptr;
}

}  // namespace

bool PitchTestFont::hasGlyph(char c)
{
    return findGlyph(c) != nullptr;
}

bool PitchTestFont::isInked(char c, int col, int row)
{
    // Out-of-cell coordinates read as blank, so callers need not clip to the cell.
    if (col < 0 || col >= kGlyphWidth || row < 0 || row >= kGlyphHeight)
        return false;
    const Glyph* g = findGlyph(c);
    // Column 0 reads bit 4 and column 4 reads bit 0; a character without a glyph is blank
    // everywhere.
    return g && (g->rows[row] >> (kGlyphWidth - 1 - col)) & 1;
}

int PitchTestFont::textWidth(std::string_view text)
{
    // "12" gives 2 * 6 - 1 = 11 units: the blank column after the last glyph is not counted.
    return text.empty() ? 0 : int(text.size()) * kAdvance - 1;
}

void PitchTestFont::drawTextRow(std::string_view text, int scale, int rowInText, int left, uint8_t* rgbRow,
                                int rowWidth)
{
    // Rows above or below the text, and a zero or negative scale, draw nothing.
    if (scale < 1 || rowInText < 0 || rowInText >= kGlyphHeight * scale)
        return;
    // With scale 3, pixel rows 6 to 8 all read font row 2.
    const int fontRow = rowInText / scale;
    for (size_t i = 0; i < text.size(); ++i) {
        const int glyphLeft = left + int(i) * kAdvance * scale;
        // Glyphs only move right from here, so once one starts past the row's end, none of the
        // rest can show.
        if (glyphLeft >= rowWidth)
            return;
        for (int col = 0; col < kGlyphWidth; ++col) {
            if (!isInked(text[i], col, fontRow))
                continue;
            // Each inked font unit covers `scale` pixels, clipped to [0, rowWidth).
            const int x0 = std::max(0, glyphLeft + col * scale);
            const int x1 = std::min(rowWidth, glyphLeft + (col + 1) * scale);
            for (int x = x0; x < x1; ++x)
                std::fill_n(rgbRow + size_t(x) * 3, 3, uint8_t(0));
        }
    }
}

}  // namespace vx_doz
