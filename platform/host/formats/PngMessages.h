// What libpng says while it reads or writes: the reason of a fatal error is kept in the string
// given as the error pointer, and warnings are dropped.
#pragma once

#include <png.h>

#include <string>

// libpng reports a fatal error by calling this and never returning: the reason is kept and
// control goes back to the caller's setjmp.
[[noreturn]] inline void keepPngError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    if (reason)
        reason->assign(message ? message : "PNG error");
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, an odd gamma) do not stop the work and are not printed.
inline void dropPngWarning(png_structp, png_const_charp) {}
