// Resizes PPM frames to PPM files with the toolkit's resampler, one frame a call as
// `vips resize` does, so scripts/bench can time the two on the same files in turn:
//   resize_frames bilinear|lanczos3 SCALE IN.ppm OUT.ppm
// Reading and writing are plain binary PPM on both sides; what differs is the resampling.
#include "pxrl/HTOBitmap.h"
#include "pxrl/HTOResample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::unique_ptr<HTOBitmap> readPpm(const char* path)
{
    File file(fopen(path, "rb"));
    int width = 0, height = 0, maxValue = 0;
    if (!file || fscanf(file.get(), "P6 %d %d %d", &width, &height, &maxValue) != 3 || maxValue != 255)
        return nullptr;
    fgetc(file.get());  // the single white space after the header
    auto bitmap = HTOBitmap::create(width, height, BI_COLOR);
    if (!bitmap)
        return nullptr;
    // Straight into the rows, as vips reads: stdio would copy every byte once more.
    const size_t rowBytes = size_t(width) * 3;
    off_t at = ftell(file.get());
    for (int y = 0; y < height; ++y, at += off_t(rowBytes))
        if (pread(fileno(file.get()), bitmap->row(y), rowBytes, at) != ssize_t(rowBytes))
            return nullptr;
    return bitmap;
}

bool writePpm(const HTOBitmap& bitmap, const char* path)
{
    File file(fopen(path, "wb"));
    if (!file)
        return false;
    fprintf(file.get(), "P6\n%d %d\n255\n", bitmap.width(), bitmap.height());
    if (fflush(file.get()) != 0)
        return false;
    const size_t rowBytes = size_t(bitmap.width()) * 3;
    for (int y = 0; y < bitmap.height(); ++y)
        if (write(fileno(file.get()), bitmap.row(y), rowBytes) != ssize_t(rowBytes))
            return false;
    return fclose(file.release()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s bilinear|lanczos3 SCALE IN.ppm OUT.ppm\n", argv[0]);
        return 2;
    }
    const std::string kernel = argv[1];
    const int method = kernel == "bilinear"   ? HTO_ZOOM_BILINEAR
                       : kernel == "lanczos3" ? HTO_ZOOM_LANCZOS3
                                              : -1;
    const double scale = atof(argv[2]);
    auto source = readPpm(argv[3]);
    if (method < 0 || !(scale > 0.0) || !source) {
        fprintf(stderr, "cannot resize %s with %s at %s\n", argv[3], argv[1], argv[2]);
        return 1;
    }
    const int width = std::max(1, int(std::lround(source->width() * scale)));
    const int height = std::max(1, int(std::lround(source->height() * scale)));
    auto result = HTOBitmap::create(width, height, BI_COLOR);
    const HTORect all{0, 0, source->width(), source->height()};
    if (!result || resampleRaster(*source, all, *result, method, nullptr) != HTO_OK ||
        !writePpm(*result, argv[4])) {
        fprintf(stderr, "cannot resize %s to %s\n", argv[3], argv[4]);
        return 1;
    }
    return 0;
}
