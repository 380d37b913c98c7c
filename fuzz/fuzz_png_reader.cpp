// Feeds arbitrary bytes to the host's PNG reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures into that folder first: the
// project's own PNG writer's files and libpng's own in the layouts the writer never makes
// (palette with transparency, 16-bit, interlaced).
#include "host/model/ABitmap.h"
#include "FuzzPictureInput.h"

#include "host/formats/ABitmapFileReader.h"
#include "host/formats/ABitmapPngWriter.h"
#include "host/model/ATransparentBitmap.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

void fillPattern(ABitmap& bitmap, int seed)
{
    const int bytes = bitmap.getBitsPerPixel() / 8;
    std::vector<uint8_t> px(size_t(bitmap.getWidth()) * bitmap.getHeight() * bytes);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 11 + seed);
    bitmap.lockAccess();
    bitmap.writeData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), px.data(), -1);
    bitmap.unlockAccess();
}

// A 9 x 7 picture in a layout of libpng's choosing. The rows are made before the setjmp, so
// an error's jump skips no destructor.
void writeWithLibpng(const std::string& path, int colorType, int bitDepth, bool interlaced)
{
    const int width = 9, height = 7;
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    const size_t rowBytes = (size_t(width) * channels * bitDepth + 7) / 8;
    std::vector<std::vector<png_byte>> image(height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < rowBytes; ++i)
            image[y][i] = colorType == PNG_COLOR_TYPE_PALETTE ? png_byte(0x1b + y) : png_byte(i * 29 + y);
        rows.push_back(image[y].data());
    }
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    png_byte alpha[2] = {0, 128};

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, bitDepth, colorType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_PLTE(png, info, palette, 4);
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
        png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void writeSeeds(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;

    ABitmap colour;
    if (colour.createBitmap(12, 8, 300, 300, 24, 1, BI_COLOR, 0, nullptr)) {
        fillPattern(colour, 1);
        writePngFile(colour, (folder / "rgb.png").string(), error);
    }
    ABitmap grey;
    if (grey.createBitmap(8, 8, 72, 72, 8, 1, BI_GREY, 0, nullptr)) {
        fillPattern(grey, 2);
        writePngFile(grey, (folder / "grey.png").string(), error);
    }
    ATransparentBitmap masked;
    auto mask = std::make_unique<ABitmap>();
    if (masked.createBitmap(6, 5, 150, 150, 24, 1, BI_COLOR, 0, nullptr) &&
        mask->createBitmap(6, 5, 150, 150, 8, 1, BI_MASK, 0, nullptr)) {
        fillPattern(masked, 3);
        fillPattern(*mask, 4);
        masked.setMaskBitmap(mask.release());
        writePngFile(masked, (folder / "rgba.png").string(), error);
    }
    writeWithLibpng((folder / "palette.png").string(), PNG_COLOR_TYPE_PALETTE, 2, false);
    writeWithLibpng((folder / "rgba16_interlaced.png").string(), PNG_COLOR_TYPE_RGB_ALPHA, 16, true);
    writeWithLibpng((folder / "grey_alpha.png").string(), PNG_COLOR_TYPE_GRAY_ALPHA, 8, false);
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
    readFuzzedPicture(data, size, ABitmapFileReader::Format::Png);
    return 0;
}
