// Making a 3D image of 12 frames of 3000 x 2000 from host bitmaps, which writes every frame
// into a new package, row by row. Reports frame megapixels a second, the time as a multiple of
// a plain memcpy of the same pixels measured in the same run, and the peak resident memory
// while storing next to the memory the frames themselves take: storing holds no second copy
// of the frames.
#include "image/AVXImage.h"

#include "host/model/ABitmap.h"
#include "host/core/AObList.h"

#include "pxrl/HTOBitmap.h"

#include "PeakMemory.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kFrames = 12;
constexpr double kFrameBytes = double(kWidth) * kHeight * 3;

double processPeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Frames whose rows differ from frame to frame, as the views of a motion would.
AObList makeFrames()
{
    AObList frames;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (int f = 0; f < kFrames; ++f) {
        auto* bitmap = new ABitmap();
        bitmap->createBitmap(kWidth, kHeight, 150, 150, 24, 1, 4, 0, nullptr);
        HTOBitmap* raster = bitmap->getFinalHTOBmp();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                row[size_t(x) * 3] = uint8_t(x + f * 7);
                row[size_t(x) * 3 + 1] = uint8_t(y);
                row[size_t(x) * 3 + 2] = uint8_t(x ^ y);
            }
            std::memcpy(raster->row(y), row.data(), row.size());
        }
        frames.AddTail(bitmap);
    }
    return frames;
}

void BM_StoreFramesIntoPackage(benchmark::State& state)
{
    const double frameMB = kFrames * kFrameBytes / (1024.0 * 1024.0);
    double storeSeconds = 0.0;
    double peakMB = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        AObList frames = makeFrames();
        auto image = std::make_unique<AVXImage>();
        resetPeakMemory();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        if (!image->create(frames, nullptr))
            state.SkipWithError("the package could not be made");
        storeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        peakMB = std::max(peakMB, peakMemoryMB());
        image.reset();  // the frames and the working copy go with it
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    const double megapixels = double(kWidth) * kHeight * kFrames / 1e6;
    const double perStore = storeSeconds / iterations;
    state.counters["MP_per_s"] = megapixels / perStore;
    state.counters["x_memcpy"] = perStore / memcpySeconds(size_t(kFrameBytes), kFrames);
    state.counters["frames_MB"] = frameMB;
    state.counters["peak_RSS_MB"] = peakMB;
    state.counters["peak_over_frames"] = peakMB / frameMB;
    state.counters["process_peak_MB"] = processPeakMB();
}

}  // namespace

BENCHMARK(BM_StoreFramesIntoPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
