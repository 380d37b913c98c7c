// Feeds arbitrary bytes to the host's TIFF reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures made with libtiff into that
// folder first: RGB strips, tiled RGBA, grey, a palette picture and a 16-bit one, with the
// compressions the reader meets in practice.
#include "FuzzPictureInput.h"

#include "host/PictureWriters.h"

namespace {

void writeSeeds(const std::filesystem::path& folder)
{
    // 20 x 18 pictures at 300 dpi.
    auto seed = [&](const char* name, int samples, int bits, int photometric, uint16_t compression,
                    int tile) {
        const uint16_t extra = samples == 4 || samples == 2 ? EXTRASAMPLE_UNASSALPHA : 0;
        samples::TiffSample sample{20, 18, samples, photometric, extra, {}};
        sample.pixels.resize(size_t(18) * ((size_t(20) * samples * bits + 7) / 8));
        for (size_t i = 0; i < sample.pixels.size(); ++i)
            sample.pixels[i] = uint8_t(i * 7 + i / 20);
        sample.bits = bits;
        sample.compression = compression;
        sample.tile = tile;
        sample.resolution = 300;
        samples::writeTiff((folder / name).string(), sample);
    };
    seed("rgb_lzw.tif", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0);
    seed("rgba_tiled.tif", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 16);
    seed("grey_packbits.tif", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 0);
    seed("grey_alpha.tif", 2, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0);
    seed("palette4.tif", 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0);
    seed("rgb16.tif", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0);
}

}  // namespace

GXV_PICTURE_FUZZ_TARGET(Tiff)
