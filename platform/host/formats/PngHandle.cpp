#include "host/formats/PngHandle.h"

namespace {

// libpng reports a fatal error by calling this and never returning.
[[noreturn]] void keepError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason)
        reason->assign(message ? message : "PNG error");
    png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) {}

}  // namespace

PngHandle::PngHandle(Direction direction, std::string* reason)
    : m_direction(direction),
      m_png(direction == Direction::Read
                ? png_create_read_struct(PNG_LIBPNG_VER_STRING, reason, keepError, dropWarning)
                : png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, keepError, dropWarning)),
      m_info(m_png ? png_create_info_struct(m_png) : nullptr)
{}

PngHandle::~PngHandle()
{
    if (!m_png)
        return;
    if (m_direction == Direction::Read)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    else
        png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
}
