// A tiny built-in bitmap font for the labels of a pitch test print: digits, '.', space and
// the letters of "LPI" and "DPI". The print must be readable without any font file on the
// machine, and a 5x7 grid scaled by a whole number keeps every stroke crisp at any DPI.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx_doz {

class PitchTestFont {
public:
    // Size of one glyph cell in font units; glyphs are laid out with one blank column between.
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kAdvance = kGlyphWidth + 1;

    // True when the font has a glyph for c; characters without one are drawn as blanks.
    static bool hasGlyph(char c);

    // True when font unit (col, row) of glyph c is inked; row 0 is the top.
    static bool isInked(char c, int col, int row);

    // Width in font units of text drawn with advance kAdvance (no trailing blank column).
    static int textWidth(std::string_view text);

    // Inks one row of `text` at the given scale into an RGB row: `rowInText` counts pixel rows
    // from the top of the text, `left` is the pixel column of the first glyph. Pixels outside
    // [0, rowWidth) are clipped, so labels may run off either end of the row.
    static void drawTextRow(std::string_view text, int scale, int rowInText, int left, uint8_t* rgbRow,
                            int rowWidth);
};

}  // namespace vx_doz
