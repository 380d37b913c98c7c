// Feeds arbitrary bytes to the host's TIFF reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures made with libtiff into that
// folder first: RGB strips, tiled RGBA, grey, a palette picture and a 16-bit one, with the
// compressions the reader meets in practice.
#include "host/model/ABitmap.h"
#include "FuzzPictureInput.h"

#include "host/formats/ABitmapFileReader.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Seed {
    const char* name;
    uint16_t samples;
    uint16_t bits;
    uint16_t photometric;
    uint16_t compression;
    bool tiled;
};

void writeSeed(const std::filesystem::path& path, const Seed& seed)
{
    const uint32_t width = 20, height = 18, tile = 16;
    TIFF* tiff = TIFFOpen(path.string().c_str(), "w");
    if (!tiff)
        return;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, seed.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, seed.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, seed.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, seed.compression);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    if (seed.samples == 4 || seed.samples == 2) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (seed.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(size_t(1) << seed.bits);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 4099);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    const size_t bitsPerPixel = size_t(seed.samples) * seed.bits;
    if (seed.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        std::vector<uint8_t> block(size_t(tile) * (tile * bitsPerPixel + 7) / 8);
        for (uint32_t y = 0; y < height; y += tile)
            for (uint32_t x = 0; x < width; x += tile) {
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = uint8_t(i * 13 + x + y);
                TIFFWriteTile(tiff, block.data(), x, y, 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(5));
        std::vector<uint8_t> row((width * bitsPerPixel + 7) / 8);
        for (uint32_t y = 0; y < height; ++y) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(i * 7 + y);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    }
    TIFFClose(tiff);
}

void writeSeeds(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const Seed seeds[] = {{"rgb_lzw.tif", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, false},
                          {"rgba_tiled.tif", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, true},
                          {"grey_packbits.tif", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, false},
                          {"grey_alpha.tif", 2, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, false},
                          {"palette4.tif", 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, false},
                          {"rgb16.tif", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, false}};
    for (const Seed& seed : seeds)
        writeSeed(folder / seed.name, seed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("GXV_FUZZ_SEED_DIR"))
        writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readFuzzedPicture(data, size, ABitmapFileReader::Format::Tiff);
    return 0;
}
