#include "color/ColorProfile.h"

#include "fault/FileGate.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// ICC profiles of printers run to a few megabytes; anything far larger is not a profile.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

ColorProfile::Space spaceOf(cmsHPROFILE profile)
{
    switch (cmsGetColorSpace(profile)) {
    case cmsSigRgbData:
        return ColorProfile::Space::Rgb;
    case cmsSigCmykData:
        return ColorProfile::Space::Cmyk;
    case cmsSigGrayData:
        return ColorProfile::Space::Gray;
    default:
        return ColorProfile::Space::Other;
    }
}

}  // namespace

ColorProfile::ColorProfile(void* handle, std::vector<uint8_t> bytes)
    : m_handle(handle), m_space(spaceOf(static_cast<cmsHPROFILE>(handle))), m_bytes(std::move(bytes))
{}

ColorProfile::~ColorProfile()
{
    cmsCloseProfile(static_cast<cmsHPROFILE>(m_handle));
}

gxv::Expected<std::unique_ptr<ColorProfile>> ColorProfile::fromMemory(const void* data, size_t size)
{
    if (!data || size < 128) {
        return gxv::Status::failure("the ICC profile is too short to be one");
    }
    if (size > kMaxProfileBytes) {
        return gxv::Status::failure("the ICC profile is larger than any real profile");
    }
    cmsHPROFILE handle = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!handle) {
        return gxv::Status::failure("the ICC profile is damaged or of a kind that cannot be read");
    }
    auto* first = static_cast<const uint8_t*>(data);
    return std::unique_ptr<ColorProfile>(new ColorProfile(handle, std::vector<uint8_t>(first, first + size)));
}

gxv::Expected<std::unique_ptr<ColorProfile>> ColorProfile::fromFile(const std::string& path)
{
    // Read here rather than by lcms2's own file access, so that a missing file says so and the
    // file is opened through the gate like every other.
    const int fd = gxv_fault::gatedOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat about {};
    if (fd < 0 || ::fstat(fd, &about) != 0) {
        if (fd >= 0)
            ::close(fd);
        return gxv::Status::failure(path + ": the ICC profile cannot be opened");
    }
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) { ::close(*f), delete f; });
    if (!S_ISREG(about.st_mode) || uint64_t(about.st_size) > kMaxProfileBytes) {
        return gxv::Status::failure(path + ": not an ICC profile (" + std::to_string(about.st_size) +
                                    " bytes)");
    }
    std::vector<char> bytes(size_t(about.st_size));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) {
        return gxv::Status::failure(path + ": the ICC profile cannot be read");
    }
    auto profile = fromMemory(bytes.data(), bytes.size());
    if (!profile)
        return profile.status().prefixed(path + ": ");
    return profile;
}

std::unique_ptr<ColorProfile> ColorProfile::srgb()
{
    return std::unique_ptr<ColorProfile>(new ColorProfile(cmsCreate_sRGBProfile()));
}

std::string ColorProfile::description() const
{
    char text[256] = {};
    cmsGetProfileInfoASCII(static_cast<cmsHPROFILE>(m_handle), cmsInfoDescription, "en", "US", text,
                           sizeof text);
    return text;
}

std::vector<uint8_t> ColorProfile::bytes() const
{
    if (!m_bytes.empty())
        return m_bytes;
    cmsUInt32Number size = 0;
    auto handle = static_cast<cmsHPROFILE>(m_handle);
    if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0)
        return {};
    std::vector<uint8_t> out(size);
    if (!cmsSaveProfileToMem(handle, out.data(), &size))
        return {};
    out.resize(size);
    // A profile made here is stamped with the time it was made (the header's creation date,
    // twelve bytes at offset 24). The same print must come out byte for byte the same on every
    // run, so the stamp is one fixed date: 2000-01-01 00:00:00.
    static const uint8_t kFixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    if (out.size() >= 36)
        std::copy(std::begin(kFixedDate), std::end(kFixedDate), out.begin() + 24);
    return out;
}
