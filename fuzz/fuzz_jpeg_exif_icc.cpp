// Feeds arbitrary EXIF blocks and ICC profiles to the host's JPEG reader inside a picture that
// is otherwise sound, so the fuzzer spends its time on the orientation and colour profile
// parsing instead of on the decoder. Input: two bytes (little-endian) giving the EXIF block's
// length, one byte of flags (bit 0: CMYK picture, bit 1: no EXIF marker), the EXIF block after
// "Exif\0\0", and the rest as the embedded profile. With GXV_FUZZ_SEED_DIR set, the start-up
// writes seeds: an EXIF orientation of every kind beside sRGB and a press profile.
#include "FuzzPictureInput.h"
#include "FuzzSeeds.h"

#include "color/ColorProfile.h"
#include "host/PictureWriters.h"

#include <algorithm>

namespace {

// An 8 x 8 picture carrying the given EXIF block (none when empty) and profile, written by
// libjpeg through the scratch file.
std::vector<uint8_t> pictureWith(bool cmyk, samples::Bytes exif, samples::Bytes icc)
{
    static const ScratchFolder folder("fuzz_jpeg_exif");
    const int components = cmyk ? 4 : 3;
    samples::JpegSample sample{8, 8, components, cmyk ? JCS_CMYK : JCS_RGB,
                               samples::Bytes(8 * 8 * components)};
    for (size_t i = 0; i < sample.pixels.size(); ++i)
        sample.pixels[i] = uint8_t(i * 29);
    sample.exif = std::move(exif);
    sample.icc = std::move(icc);
    const std::filesystem::path path = folder.path / "input.jpg";
    samples::writeJpeg(path.string(), sample);
    return readWholeFile(path);
}

// A little-endian EXIF block whose first directory holds the orientation tag alone.
std::vector<uint8_t> orientationBlock(uint16_t orientation)
{
    return {'I',  'I',  42, 0, 8, 0, 0, 0,                                 // header, directory at 8
            1,    0,                                                       // one entry
            0x12, 0x01, 3,  0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0,  // orientation, SHORT
            0,    0,    0,  0};                                            // no next directory
}

std::vector<uint8_t> seed(uint8_t flags, const std::vector<uint8_t>& exif, const std::vector<uint8_t>& icc)
{
    std::vector<uint8_t> bytes{uint8_t(exif.size()), uint8_t(exif.size() >> 8), flags};
    bytes.insert(bytes.end(), exif.begin(), exif.end());
    bytes.insert(bytes.end(), icc.begin(), icc.end());
    return bytes;
}

void writeSeeds()
{
    const std::vector<uint8_t> srgb = ColorProfile::srgb()->bytes();
    auto press = ColorProfile::fromFile("/usr/share/color/icc/ghostscript/ps_cmyk.icc");
    for (uint16_t orientation = 1; orientation <= 8; ++orientation)
        writeFuzzSeed(
            "orientation" + std::to_string(orientation),
            seed(0, orientationBlock(orientation), orientation % 2 ? srgb : std::vector<uint8_t>{}));
    if (press)
        writeFuzzSeed("press", seed(1, orientationBlock(6), (*press)->bytes()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    writeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t exifSize = std::min<size_t>(size_t(data[0] | data[1] << 8), size - 3);
    const uint8_t flags = data[2];
    // A marker holds at most 65533 bytes, six of them the "Exif" mark.
    std::vector<uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), data + 3, data + 3 + std::min<size_t>(exifSize, 65527));
    const std::vector<uint8_t> picture = pictureWith(flags & 1, flags & 2 ? samples::Bytes{} : exif,
                                                     samples::Bytes(data + 3 + exifSize, data + size));
    if (!picture.empty())
        readFuzzedPicture(picture.data(), picture.size(), ABitmapFileReader::Format::Jpeg);
    return 0;
}
