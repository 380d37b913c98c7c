// Owns libpng's read or write structure and its info structure. A fatal libpng error keeps its
// reason (failure()) and jumps back to the caller's setjmp on png(). Warnings are
// never printed; on a read, the first that means the picture is damaged is kept (damage()).
#pragma once

#include <png.h>

#include <string>

class PngHandle {
public:
    enum class Direction {
        Read,
        Write
    };

    explicit PngHandle(Direction direction);
    ~PngHandle();
    PngHandle(const PngHandle&) = delete;
    PngHandle& operator=(const PngHandle&) = delete;

    bool isValid() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }
    // libpng's words for the first warning of a read that says the pixels or the file's bytes are
    // damaged; empty when there was none.
    const std::string& damage() const { return m_messages.damage; }
    // libpng's words for the fatal error that ended the work; empty when there was none.
    const std::string& failure() const { return m_messages.failure; }

    struct Messages {
        Direction direction;
        std::string failure;
        std::string damage;
    };

private:
    Messages m_messages;
    png_structp m_png;
    png_infop m_info;
};
