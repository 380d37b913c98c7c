#include "host/formats/PngHandle.h"

#include <cctype>
#include <cstring>

namespace {

// libpng reports a fatal error by calling this and never returning.
[[noreturn]] void keepError(png_structp png, png_const_charp message)
{
    auto* messages = static_cast<PngHandle::Messages*>(png_get_error_ptr(png));
    if (messages)
        messages->failure.assign(message ? message : "PNG error");
    png_longjmp(png, 1);
}

// libpng names the chunk a warning is about first ("iCCP: known incorrect sRGB profile"). A
// warning about any chunk but the image data means libpng dropped or corrected what that chunk
// says about the pixels (a profile, a gamma, text, a repeated palette) and read the pixels as
// stored. A checksum that fails anywhere, a warning about the image data ("IDAT: Extra
// compressed data": more rows than the header declares) and one about no chunk at all (a
// palette index past the palette's end, image data after its end) mean the file is not what was
// written.
bool meansDamage(const char* message)
{
    if (std::strstr(message, "CRC"))
        return true;
    bool aboutChunk = std::strlen(message) > 4 && message[4] == ':';
    for (int i = 0; aboutChunk && i < 4; ++i)
        aboutChunk = std::isalpha(static_cast<unsigned char>(message[i])) != 0;
    return !aboutChunk || std::strncmp(message, "IDAT", 4) == 0;
}

void keepDamage(png_structp png, png_const_charp message)
{
    auto* messages = static_cast<PngHandle::Messages*>(png_get_error_ptr(png));
    if (!messages || messages->direction != PngHandle::Direction::Read || !messages->damage.empty())
        return;
    const char* text = message ? message : "";
    if (meansDamage(text))
        messages->damage = *text ? text : "damaged data";
}

}  // namespace

PngHandle::PngHandle(Direction direction)
    : m_messages{direction, {}, {}},
      m_png(direction == Direction::Read
                ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_messages, keepError, keepDamage)
                : png_create_write_struct(PNG_LIBPNG_VER_STRING, &m_messages, keepError, keepDamage)),
      m_info(m_png ? png_create_info_struct(m_png) : nullptr)
{}

PngHandle::~PngHandle()
{
    if (!m_png)
        return;
    if (m_messages.direction == Direction::Read)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    else
        png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
}
