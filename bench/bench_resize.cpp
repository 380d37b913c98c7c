// Resizing 12 host bitmaps of 3000 x 2000 to 1500 x 1000 with the bilinear filter, as the
// motion view tool does with a selection of differently sized pictures. Reports source
// megapixels a second and the time as a multiple of a plain memcpy of the same pixels,
// measured in the same run.
#include "raster/ResizeBitmap.h"

#include "host/model/ABitmap.h"
#include "host/core/AObList.h"

#include "pxrl/HTOBitmap.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kBitmaps = 12;
constexpr int kBilinear = 1;
constexpr size_t kBitmapBytes = size_t(kWidth) * kHeight * 3;

std::vector<std::unique_ptr<ABitmap>> makeBitmaps()
{
    std::vector<std::unique_ptr<ABitmap>> bitmaps;
    for (int i = 0; i < kBitmaps; ++i) {
        auto bitmap = std::make_unique<ABitmap>();
        bitmap->createBitmap(kWidth, kHeight, 300, 300, 24, 1, 4, 0, nullptr);
        HTOBitmap* raster = bitmap->getFinalHTOBmp();
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = raster->row(y);
            for (int x = 0; x < kWidth * 3; ++x)
                row[x] = uint8_t(x * 5 + y * 3 + i);
        }
        bitmaps.push_back(std::move(bitmap));
    }
    return bitmaps;
}

void BM_ResizeBitmaps(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bitmaps = makeBitmaps();
        AObList list;
        for (auto& bitmap : bitmaps)
            list.AddTail(bitmap.get());
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        if (!resizeBitmaps(list, kWidth / 2, kHeight / 2, kBilinear))
            state.SkipWithError("a resize failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        bitmaps.clear();
        state.ResumeTiming();
    }
    const double perRun = seconds / double(state.iterations());
    state.counters["MP_per_s"] = double(kWidth) * kHeight * kBitmaps / 1e6 / perRun;
    state.counters["x_memcpy"] = perRun / memcpySeconds(kBitmapBytes, kBitmaps);
}

}  // namespace

BENCHMARK(BM_ResizeBitmaps)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
