// ABitmapOrientation: which way up a picture's stored pixels are, as EXIF and TIFF record it
// (1 to 8), and where a stored pixel lands once the picture stands upright. Cameras store
// portraits as landscapes and record the turn instead of making it; a reader that ignored it
// would hand the user sideways or mirrored frames.
//
//   1 as stored      2 mirrored left-right   3 turned 180      4 mirrored top-bottom
//   5 transposed     6 turned 90 clockwise   7 transversed     8 turned 90 anticlockwise
#pragma once

#include <cstddef>
#include <cstdint>

class ABitmapOrientation {
public:
    static constexpr int kUpright = 1;

    explicit ABitmapOrientation(int value) : m_value(value >= 1 && value <= 8 ? value : kUpright) {}

    // The orientation an EXIF block records (the bytes of a JPEG APP1 segment after its
    // marker, or of a PNG eXIf chunk); upright when it records none or cannot be read.
    static ABitmapOrientation fromExif(const uint8_t* data, size_t size);

    int value() const { return m_value; }
    bool isUpright() const { return m_value == kUpright; }
    // Orientations 5 to 8 exchange width and height.
    bool swapsSides() const { return m_value >= 5; }

    // Where stored pixel (x, y) of a picture stored width x height lands in the upright one.
    void place(int x, int y, int width, int height, int& uprightX, int& uprightY) const;

private:
    int m_value;
};
