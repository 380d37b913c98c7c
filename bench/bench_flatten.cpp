// Flattening a composition of three 12-view members of 2000 x 1500 pixels, against a plain
// row-by-row copy of the same number of views through the same package store, measured in
// the same run. Reports output megapixels a second, the time as a multiple of the copy, and
// the peak resident memory of the process during each run (reset before it): streaming
// keeps the flatten near the copy's figure, where holding the views would need 500 MB.
#include "doz/compose/VxComposition.h"
#include "doz/store/ViewsPackage.h"

#include "PeakMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vx_doz;

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kViews = 12;

// Three members in a private folder: an opaque background and two masked discs, each with
// views whose content changes from view to view.
class Scene {
public:
    Scene()
    {
        std::random_device rd;
        folder_ = fs::temp_directory_path() / ("bench_flatten_" + std::to_string(rd()));
        fs::create_directories(folder_);
        members_.push_back(make("background", kFormatRGB, kWidth, kHeight));
        members_.push_back(make("disc_far", kFormatRGBMask, 1200, 900));
        members_.push_back(make("disc_near", kFormatRGBMask, 800, 800));
    }
    ~Scene()
    {
        members_.clear();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string folder() const { return folder_.string(); }
    ViewsPackage& member(size_t i) { return *members_[i]; }

private:
    std::unique_ptr<ViewsPackage> make(const std::string& name, ImageFormat format, int w, int h)
    {
        auto package = std::make_unique<ViewsPackage>();
        if (package->Create(folder(), name, format) || package->SetSize(w, h))
            throw std::runtime_error(package->GetLastErrorText());
        const int bpp = bytesPerPixel(format);
        std::vector<uint8_t> row(size_t(w) * bpp);
        for (int v = 0; v < kViews; ++v) {
            int index = 0;
            VxImage* view = package->CreateImage(&index);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* px = row.data() + size_t(x) * bpp;
                    px[0] = uint8_t(x + v * 9);
                    px[1] = uint8_t(y * 3);
                    px[2] = uint8_t(x ^ y);
                    if (bpp == 4) {
                        const long dx = x - w / 2, dy = y - h / 2, r = std::min(w, h) / 2;
                        px[3] = dx * dx + dy * dy < r * r ? 255 : 0;
                    }
                }
                if (view->WriteScanline(row.data(), y))
                    throw std::runtime_error(view->GetLastErrorText());
            }
            if (view->Close())
                throw std::runtime_error(view->GetLastErrorText());
        }
        return package;
    }

    fs::path folder_;
    std::vector<std::unique_ptr<ViewsPackage>> members_;
};

Scene& scene()
{
    static Scene instance;
    return instance;
}

double g_copySecondsPerRun = 0.0;

void removeOutput(const std::string& name)
{
    std::error_code ec;
    fs::remove_all(fs::path(scene().folder()) / name, ec);
}

// Baseline: every view of the background read row by row and written to a new package of
// the output's size and format, the I/O that flattening cannot avoid.
void BM_CopyBaseline(benchmark::State& state)
{
    Scene& s = scene();
    resetPeakMemory();
    double seconds = 0.0;
    std::vector<uint8_t> in(size_t(kWidth) * 3), out(size_t(kWidth) * 4, 255);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ViewsPackage copy;
        if (copy.CreateWithDepth(s.folder(), "copy", kFormatRGBMask, kWidth, kHeight, kViews, 0, 0))
            state.SkipWithError(copy.GetLastErrorText().c_str());
        for (int v = 0; v < kViews; ++v) {
            VxImage* source = s.member(0).GetImage(v);
            VxImage* target = copy.GetImage(v);
            bool ok = true;
            for (int y = 0; y < kHeight && ok; ++y) {
                ok = source->ReadScanline(in.data(), y) == kVxOk;
                for (int x = 0; x < kWidth; ++x)
                    std::copy_n(&in[size_t(x) * 3], 3, &out[size_t(x) * 4]);
                ok = ok && target->WriteScanline(out.data(), y) == kVxOk;
            }
            source->Close();
            if (!ok || target->Close())
                state.SkipWithError("copying a view failed");
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        removeOutput("copy");
        state.ResumeTiming();
    }
    g_copySecondsPerRun = seconds / double(state.iterations());
    state.counters["MP/s"] = benchmark::Counter(double(kViews) * kWidth * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peakMemoryMB();
}

void BM_Flatten(benchmark::State& state)
{
    Scene& s = scene();
    resetPeakMemory();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        VxComposition composition;
        composition.SetCanvasParams({kWidth, kHeight}, {20.0, 15.0}, kViews);
        composition.AddViewsPackage(&s.member(0), {0, 0}, 0.0);
        composition.AddViewsPackage(&s.member(1), {300, 200}, 4.0);
        composition.AddViewsPackage(&s.member(2), {900, 500}, -6.0);
        std::unique_ptr<ViewsPackage> flat(composition.CreateFlattenedViewsPackage(s.folder(), "flat"));
        if (!flat || !flat->GetImage(kViews - 1)->HasPixels())
            state.SkipWithError(composition.GetLastErrorText().c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        flat.reset();
        removeOutput("flat");
        state.ResumeTiming();
    }
    state.counters["MP/s"] = benchmark::Counter(double(kViews) * kWidth * kHeight / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peakMemoryMB();
    if (g_copySecondsPerRun > 0)
        state.counters["x_copy"] = seconds / double(state.iterations()) / g_copySecondsPerRun;
}

}  // namespace

// The baseline runs first so the flatten run can report its ratio to it.
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
