// The studio's two looks that follow a designer's hand, in-process and by the code the server
// runs for them:
// - the lens preview of a 20-inch print (10 views of 2000 x 1500 at 60 LPI and 1200 DPI, a
//   24000 x 18000 print) at a new angle: the module's row-by-row interlace feeding the lens
//   view, at the page's panel size and at the largest the server makes;
// - from a depth change to the first wiggle frame of a composite of three members whose views
//   are 2000 x 1500: the member's depth set and view 0 of 5 drawn at the panel's size.
// Each reports the time and that time as a multiple of a memcpy of the bytes the step must at
// least touch (the print rows read; the members' frames), measured in the same run.
#include "composition/AVXComposition.h"
#include "composition/AVXCompositionPreview.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"

#include "doz/print/LensView.h"

#include "host/model/ABitmap.h"
#include "host/model/AOffscreenDevice.h"

#include "pxrl/HTOBitmap.h"

#include "MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
// The panel the page shows both looks in.
constexpr int kPanel = 384;

// Frames whose pixels differ by frame, row and column, as a photograph's would.
AObList frames(int count, double dpi, int seed)
{
    AObList list;
    for (int f = 0; f < count; ++f) {
        auto* frame = new ABitmap();
        frame->createBitmap(kWidth, kHeight, dpi, dpi, 24, 1, 4, 0, nullptr);
        HTOBitmap* raster = frame->getFinalHTOBmp();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 3; ++x)
                raster->row(y)[x] = uint8_t(x * 5 + y * 3 + f * 17 + seed * 41);
        list.AddTail(frame);
    }
    return list;
}

// A private folder of saved packages, removed with the scene.
class Scene {
public:
    Scene()
    {
        std::random_device rd;
        folder_ = fs::temp_directory_path() / ("bench_studio_" + std::to_string(rd()));
        fs::create_directories(folder_);
    }
    ~Scene()
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A 3D image of count frames at dpi, saved as name.
    std::unique_ptr<AVXImage> image(const std::string& name, int count, double dpi, int seed)
    {
        auto image = std::make_unique<AVXImage>();
        const AObList list = frames(count, dpi, seed);
        if (image->create(list, nullptr) != 1 ||
            image->saveAs(AFilePath((folder_ / (name + ".vxv")).string()), nullptr) != 1)
            throw std::runtime_error(image->getLastErrorText());
        return image;
    }

private:
    fs::path folder_;
};

void BM_LensAtNewAngle(benchmark::State& state)
{
    Scene scene;
    auto image = scene.image("card", 10, 200, 0);
    image->setProductionParams(AVXProductionParams(20, 1200, 60));
    const int maxSide = int(state.range(0));
    double seconds = 0;
    size_t rowBytes = 0;
    int turn = 0;
    for (auto _ : state) {
        // The slider never asks for the same angle twice in a row.
        const double angle = -1 + 2 * ((turn++ * 7) % 21) / 20.0;
        const auto start = std::chrono::steady_clock::now();
        if (image->prepareGetInterlaceImage() != 1) {
            state.SkipWithError(image->getLastErrorText().c_str());
            break;
        }
        const int width = image->getInterlaceWidth();
        size_t rowsRead = 0;
        vx_doz::PrintRows rows{width, image->getInterlaceHeight(), [&](int y, uint8_t* rgb) {
                                   ++rowsRead;
                                   image->readInterlaceData(ARect(0, y, width, y + 1), rgb, width * 3);
                                   return true;
                               }};
        const gxv::Expected<vx_doz::LensPicture> picture =
            vx_doz::lookThroughLenses(rows, {1200, 60, false, 10}, angle, maxSide, {});
        image->doneGetInterlaceImage();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!picture) {
            state.SkipWithError(picture.reason().c_str());
            break;
        }
        rowBytes = rowsRead * size_t(width) * 3;
        benchmark::DoNotOptimize(picture->rgb.data());
    }
    state.counters["rows_MB"] = double(rowBytes) / 1e6;
    state.counters["x_memcpy"] = seconds / double(state.iterations()) / memcpySeconds(rowBytes, 1);
}

void BM_DepthToFirstWiggleFrame(benchmark::State& state)
{
    Scene scene;
    AVXComposition composition;
    // A background and two members in front of it, each of 5 frames at 200 DPI (10 x 7.5 in).
    AVXImage* members[3];
    for (int m = 0; m < 3; ++m) {
        members[m] = scene.image("member" + std::to_string(m), 5, 200, m).release();
        members[m]->move(m * 1.5, m * 1.0);
        members[m]->setDepth(0.5 - 0.5 * m);
        if (!composition.insertChild(members[m]))
            throw std::runtime_error("the composite refused a member");
    }
    double seconds = 0;
    int turn = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        members[1]->setDepth(-1 + 0.25 * (turn++ % 9));
        const auto view = AVXCompositionPreview::drawView(composition, 0, 5, kPanel);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!view) {
            state.SkipWithError("the composite drew nothing");
            break;
        }
        benchmark::DoNotOptimize(view->getWidth());
    }
    const size_t frameBytes = size_t(3) * kWidth * kHeight * 3;
    state.counters["x_memcpy"] = seconds / double(state.iterations()) / memcpySeconds(frameBytes, 1);
}

}  // namespace

// The page's lens panel, and the largest lens preview the server makes.
BENCHMARK(BM_LensAtNewAngle)->Arg(kPanel)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthToFirstWiggleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
