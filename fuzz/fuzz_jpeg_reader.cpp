// Feeds arbitrary bytes to the host's JPEG reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures made with libjpeg into that
// folder first: baseline and progressive colour, grey, and Adobe CMYK.
#include "FuzzPictureInput.h"

#include "host/PictureWriters.h"

namespace {

void writeSeeds(const std::filesystem::path& folder)
{
    // 24 x 16 pictures.
    auto seed = [&](const char* name, J_COLOR_SPACE space, int components, bool progressive, int unit) {
        samples::Bytes pixels(size_t(24) * 16 * size_t(components));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 7) ^ (i / 24));
        samples::JpegSample sample{24, 16, components, space, pixels, unit, 120};
        sample.progressive = progressive;
        samples::writeJpeg((folder / name).string(), sample);
    };
    seed("rgb.jpg", JCS_RGB, 3, false, 1);
    seed("progressive.jpg", JCS_RGB, 3, true, 2);
    seed("grey.jpg", JCS_GRAYSCALE, 1, false, 0);
    seed("cmyk.jpg", JCS_CMYK, 4, false, 1);
}

}  // namespace

GXV_PICTURE_FUZZ_TARGET(Jpeg)
