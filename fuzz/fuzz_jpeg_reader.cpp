// Feeds arbitrary bytes to the host's JPEG reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures made with libjpeg into that
// folder first: baseline and progressive colour, grey, and Adobe CMYK.
#include "host/model/ABitmap.h"
#include "FuzzPictureInput.h"

#include "host/formats/ABitmapFileReader.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SeedErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void onSeedError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<SeedErrors*>(cinfo->err)->jump, 1);
}

// A 24 x 16 picture; the samples are made before the setjmp, so an error's jump skips no
// destructor.
void writeSeed(const std::string& path, J_COLOR_SPACE space, int components, bool progressive,
               int densityUnit)
{
    const int width = 24, height = 16;
    std::vector<JSAMPLE> pixels(size_t(width) * height * components);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = JSAMPLE((i * 7) ^ (i / 24));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    jpeg_compress_struct cinfo{};
    SeedErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onSeedError;
    if (!setjmp(errors.jump)) {
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, file);
        cinfo.image_width = width;
        cinfo.image_height = height;
        cinfo.input_components = components;
        cinfo.in_color_space = space;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        if (progressive)
            jpeg_simple_progression(&cinfo);
        cinfo.density_unit = UINT8(densityUnit);
        cinfo.X_density = cinfo.Y_density = 120;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * width * components];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    }
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

void writeSeeds(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    writeSeed((folder / "rgb.jpg").string(), JCS_RGB, 3, false, 1);
    writeSeed((folder / "progressive.jpg").string(), JCS_RGB, 3, true, 2);
    writeSeed((folder / "grey.jpg").string(), JCS_GRAYSCALE, 1, false, 0);
    writeSeed((folder / "cmyk.jpg").string(), JCS_CMYK, 4, false, 1);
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
    readFuzzedPicture(data, size, ABitmapFileReader::Format::Jpeg);
    return 0;
}
