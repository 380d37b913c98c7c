// Owns libpng's read or write structure and its info structure. A fatal libpng error keeps its
// reason in the string given here and jumps back to the caller's setjmp on png(); warnings
// (a bad ancillary chunk, an odd gamma) do not stop the work and are not printed.
#pragma once

#include <png.h>

#include <string>

class PngHandle {
public:
    enum class Direction {
        Read,
        Write
    };

    PngHandle(Direction direction, std::string* reason);
    ~PngHandle();
    PngHandle(const PngHandle&) = delete;
    PngHandle& operator=(const PngHandle&) = delete;

    bool isValid() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    Direction m_direction;
    png_structp m_png;
    png_infop m_info;
};
