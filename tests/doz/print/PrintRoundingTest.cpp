// Half levels in the print's arithmetic round to the nearest level: a truncation anywhere
// darkens or thins every print by half a level, which no single picture shows but a press does.
#include "doz/DozTestSupport.h"

#include "doz/compose/CompositorRows.h"
#include "doz/print/ResampleWeights.h"

using namespace vx_doz;

TEST(PrintRounding, ResampledSamplesRound)
{
    // Halving 0, 255, 0, 255 averages pairs to 127.5, which prints as 128.
    const uint8_t stripes[] = {0, 255, 0, 255};
    ResampleWeights halve(4, 2, PrintFilter::Area);
    for (int d = 0; d < 2; ++d) {
        uint8_t out = 0;
        halve.apply(
            d, 1, [&](int i) { return &stripes[i]; }, &out);
        EXPECT_EQ(out, 128) << d;
    }
}

TEST(PrintRounding, HalfCoveredLayersCompositeToRoundedColourAndMask)
{
    TempFolder tmp;
    // White at half cover, then black at half cover over it: cover 1 - 0.5 * 0.5 = 191.75 of
    // 255 and colour 255 * 63.75 / 191.75 = 84.8, as 192 and 85.
    std::vector<std::unique_ptr<ViewsPackage>> packages;
    std::vector<CompositorLayer> layers;
    for (uint8_t level : {255, 0}) {
        auto package = std::make_unique<ViewsPackage>();
        doztest::makePackage(*package, tmp.str(), "layer" + std::to_string(level), kFormatRGBMask, 1, 1, 1,
                             [&](int, int, int, int c) { return c < 3 ? level : uint8_t(128); });
        layers.push_back({package->GetImage(0), 0, 0});
        packages.push_back(std::move(package));
    }
    CompositorRows rows(1, 1, layers);
    uint8_t out[4] = {};
    const gxv::Status read = rows.read(0, out);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{85, 85, 85, 192}));
}
