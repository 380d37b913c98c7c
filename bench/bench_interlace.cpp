// Interlacing 10 views of 2000 x 1500 pixels into a print 10 inches wide at 1200 DPI
// (12000 x 9000 pixels, 324 MB), against writing the same number of bytes with plain
// buffered writes to the same folder in the same run. Reports output MB a second, the
// ratio of the interlacer's rate to the plain writes' rate, and the process's peak
// resident memory (getrusage); the run at 20 inches (four times the pixels) shows that
// memory does not grow with the print.
#include "doz/print/ProductionJob.h"
#include "doz/store/ViewsPackage.h"

#include "BenchViews.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vx_doz;

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kViews = 10;
constexpr float kDpi = 1200.0f;
constexpr float kLpi = 60.0f;

double peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class Views : public BenchViews {
public:
    Views() : BenchViews("bench_interlace_", kWidth, kHeight, kViews) {}
};

Views& views()
{
    static Views instance;
    return instance;
}

double g_plainMBps = 0.0;

uint64_t printBytes(float widthInches)
{
    uint64_t w = uint64_t(widthInches * kDpi + 0.5f);
    return w * (w * kHeight / kWidth) * 3;
}

// Baseline: the print's byte count written row by row with stdio's buffered writes, then synced.
void BM_PlainWrites(benchmark::State& state)
{
    const float inches = float(state.range(0));
    const uint64_t bytes = printBytes(inches);
    const size_t rowBytes = size_t(inches * kDpi + 0.5f) * 3;
    std::vector<uint8_t> row(rowBytes, 0x5a);
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FILE* file = fopen(views().output().c_str(), "wb");
        for (uint64_t written = 0; file && written < bytes; written += rowBytes)
            fwrite(row.data(), 1, rowBytes, file);
        // Synced as the print is before it takes its name, as dd conv=fsync would.
        const bool synced = file && fflush(file) == 0 && fsync(fileno(file)) == 0;
        if (!file || fclose(file) != 0 || !synced)
            state.SkipWithError("plain write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::remove(views().output());
    }
    g_plainMBps = double(bytes) / 1e6 * double(state.iterations()) / seconds;
    state.counters["MB/s"] = g_plainMBps;
    state.counters["peak_MB"] = peakResidentMB();
}

void BM_Interlace(benchmark::State& state)
{
    const float inches = float(state.range(0));
    const uint64_t bytes = printBytes(inches);
    ProductionParams params;
    params.SetWidthInches(inches);
    params.SetDpi(kDpi);
    params.SetLpi(kLpi);
    params.SetFinalImageFullName(views().output().string());
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ProductionJob job;
        job.SetViewsPackage(&views().package());
        job.SetProductionParams(params);
        if (job.WriteFinalImageToFile())
            state.SkipWithError(job.GetLastErrorText().c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::remove(views().output());
    }
    double mbps = double(bytes) / 1e6 * double(state.iterations()) / seconds;
    state.counters["MB/s"] = mbps;
    state.counters["peak_MB"] = peakResidentMB();
    if (g_plainMBps > 0)
        state.counters["ratio_to_plain"] = mbps / g_plainMBps;
}

}  // namespace

// Each interlace run follows the plain writes of the same size, which it is compared to.
// Peak memory is the process's high-water mark, so the small print runs first.
BENCHMARK(BM_PlainWrites)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Interlace)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainWrites)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Interlace)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
