// ColorProfile: one ICC profile, read from a file, from bytes embedded in a picture, or the
// built-in sRGB that every picture without a profile is taken to be. Pictures are converted
// to sRGB when they are read; prints and previews are sRGB unless a printer profile is given.
// The profile is checked when it is opened: a ColorProfile that exists is usable.
//
//     auto press = ColorProfile::fromFile("press.icc");
//     if (!press) ... press.reason() says which file and what is wrong with it
#pragma once

#include "status/Expected.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ColorProfile {
public:
    // The colour spaces this toolkit converts between; any other profile is Other.
    enum class Space {
        Rgb,
        Cmyk,
        Gray,
        Other
    };

    ~ColorProfile();
    ColorProfile(const ColorProfile&) = delete;
    ColorProfile& operator=(const ColorProfile&) = delete;

    // Fails with "<path>: <reason>" when the file cannot be read or is no ICC profile.
    static gxv::Expected<std::unique_ptr<ColorProfile>> fromFile(const std::string& path);
    // Fails with the reason when the bytes are no ICC profile.
    static gxv::Expected<std::unique_ptr<ColorProfile>> fromMemory(const void* data, size_t size);
    static std::unique_ptr<ColorProfile> srgb();

    // The space of the device side (the pixels' side) of the profile.
    Space space() const { return m_space; }
    // The profile's own description, as colour tools show it; may be empty.
    std::string description() const;
    // The profile as bytes, for embedding in a file: those it was read from, when it was read.
    std::vector<uint8_t> bytes() const;

    // The lcms2 handle, for ColorTransform.
    void* handle() const { return m_handle; }

private:
    explicit ColorProfile(void* handle, std::vector<uint8_t> bytes = {});

    void* m_handle;  // cmsHPROFILE, owned
    Space m_space;
    std::vector<uint8_t> m_bytes;  // as read; empty for a built-in profile
};
