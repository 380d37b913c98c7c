// The studio's page picture after a change: a document holding a 4000 x 3000 picture (the
// current frame of a 3D image of that size draws as one) on a Letter sheet, drawn at the zoom
// that fits a page panel and at one four times closer. Reports the time a picture and the time
// as a multiple of a plain memcpy of the picture's bytes, measured in the same run.
#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/APagePicture.h"

#include "pxrl/HTOBitmap.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void BM_PagePicture(benchmark::State& state)
{
    ADocument document;
    auto* frame = new ABitmap();
    frame->createBitmap(kWidth, kHeight, 600, 600, 24, 1, 4, 0, nullptr);
    HTOBitmap* raster = frame->getFinalHTOBmp();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 3; ++x)
            raster->row(y)[x] = uint8_t(x * 5 + y * 3);
    frame->move(1, 1);
    document.getDatabase(0)->insertObject(frame);
    ADatabase& database = *document.getDatabase(0);
    const AFRect area = APagePicture::areaOf(database);
    const double zoom = double(state.range(0));
    size_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = APagePicture::draw(database, area, zoom);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = size_t(page->getWidth()) * size_t(page->getHeight()) * 3;
        benchmark::DoNotOptimize(page->pixel(0, 0));
    }
    state.counters["x_memcpy"] = seconds / double(state.iterations()) / memcpySeconds(bytes, 1);
}

}  // namespace

// 60 pixels an inch fits a Letter sheet in a page panel of about 600 pixels.
BENCHMARK(BM_PagePicture)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
