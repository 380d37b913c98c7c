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

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The file mapped copy-on-write: the pixels are read straight from the page cache, as vips
// reads them, with no copy and no fresh memory for the kernel to clear first.
struct MappedPpm {
    void* base = MAP_FAILED;
    size_t length = 0;
    std::unique_ptr<HTOBitmap> bitmap;
    ~MappedPpm()
    {
        bitmap.reset();
        if (base != MAP_FAILED)
            munmap(base, length);
    }
};

bool readPpm(const char* path, MappedPpm& ppm)
{
    File file(fopen(path, "rb"));
    int width = 0, height = 0, maxValue = 0;
    if (!file || fscanf(file.get(), "P6 %d %d %d", &width, &height, &maxValue) != 3 || maxValue != 255)
        return false;
    fgetc(file.get());  // the single white space after the header
    const long start = ftell(file.get());
    struct stat about {};
    if (start < 0 || fstat(fileno(file.get()), &about) != 0 ||
        size_t(about.st_size) < size_t(start) + size_t(width) * size_t(height) * 3)
        return false;
    ppm.length = size_t(about.st_size);
    ppm.base = mmap(nullptr, ppm.length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fileno(file.get()), 0);
    if (ppm.base == MAP_FAILED)
        return false;
    ppm.bitmap = HTOBitmap::borrow(width, height, BI_COLOR, static_cast<uint8_t*>(ppm.base) + start);
    return ppm.bitmap != nullptr;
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
    MappedPpm ppm;
    const bool read = readPpm(argv[3], ppm);
    const HTOBitmap* source = ppm.bitmap.get();
    if (method < 0 || !(scale > 0.0) || !read) {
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
