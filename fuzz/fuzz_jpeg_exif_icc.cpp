// Feeds arbitrary EXIF blocks and ICC profiles to the host's JPEG reader inside a picture that
// is otherwise sound, so the fuzzer spends its time on the orientation and colour profile
// parsing instead of on the decoder. Input: two bytes (little-endian) giving the EXIF block's
// length, one byte of flags (bit 0: CMYK picture, bit 1: no EXIF marker), the EXIF block after
// "Exif\0\0", and the rest as the embedded profile. With GXV_FUZZ_SEED_DIR set, the start-up
// writes seeds: an EXIF orientation of every kind beside sRGB and a press profile.
#include "FuzzPictureInput.h"
#include "FuzzSeeds.h"

#include "color/ColorProfile.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Errors {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1);
}

// An 8 x 8 picture carrying the given EXIF block and profile; empty when libjpeg refuses.
std::vector<uint8_t> pictureWith(bool cmyk, const std::vector<uint8_t>* exif, const std::vector<uint8_t>& icc)
{
    const int side = 8, components = cmyk ? 4 : 3;
    std::vector<JSAMPLE> pixels(size_t(side) * side * components);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = JSAMPLE(i * 29);
    unsigned char* memory = nullptr;
    unsigned long memorySize = 0;
    std::vector<uint8_t> out;
    jpeg_compress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    if (!setjmp(errors.jump)) {
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &memory, &memorySize);
        cinfo.image_width = side;
        cinfo.image_height = side;
        cinfo.input_components = components;
        cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        if (exif)
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif->data(), unsigned(exif->size()));
        if (!icc.empty())
            jpeg_write_icc_profile(&cinfo, icc.data(), unsigned(icc.size()));
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * side * components];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        out.assign(memory, memory + memorySize);
    }
    jpeg_destroy_compress(&cinfo);
    std::free(memory);
    return out;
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
    std::string why;
    auto press = ColorProfile::fromFile("/usr/share/color/icc/ghostscript/ps_cmyk.icc", why);
    for (uint16_t orientation = 1; orientation <= 8; ++orientation)
        writeFuzzSeed(
            "orientation" + std::to_string(orientation),
            seed(0, orientationBlock(orientation), orientation % 2 ? srgb : std::vector<uint8_t>{}));
    if (press)
        writeFuzzSeed("press", seed(1, orientationBlock(6), press->bytes()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::getenv("GXV_FUZZ_SEED_DIR"))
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
    const std::vector<uint8_t> icc(data + 3 + exifSize, data + size);
    const std::vector<uint8_t> picture = pictureWith(flags & 1, flags & 2 ? nullptr : &exif, icc);
    if (!picture.empty())
        readFuzzedPicture(picture.data(), picture.size(), ABitmapFileReader::Format::Jpeg);
    return 0;
}
