// The filters' weights: every destination pixel's weights sum to exactly one (flat areas keep
// their value) over a run inside the source, edges and one-pixel sides included; interpolating
// filters give the samples back at the same size; known blends come out exact.
#include "resample/KernelWeights.h"

#include <gtest/gtest.h>

#include <vector>

using gxv::KernelWeights;
using gxv::ResampleFilter;

namespace {
constexpr ResampleFilter kFilters[] = {ResampleFilter::Triangle, ResampleFilter::Area,
                                       ResampleFilter::CatmullRom, ResampleFilter::Lanczos3};

std::vector<int32_t> weightsOf(const KernelWeights& table, int d)
{
    return {table.weights(d), table.weights(d) + table.count(d)};
}
}  // namespace

TEST(KernelWeights, EveryPixelReadsARunInsideTheSourceWeighingOne)
{
    const std::pair<int, int> sizes[] = {{1, 1},  {1, 9},  {9, 1},    {2, 3},   {7, 7},
                                         {10, 3}, {3, 10}, {640, 97}, {97, 640}};
    for (const ResampleFilter filter : kFilters)
        for (const auto& [source, destination] : sizes) {
            SCOPED_TRACE(testing::Message() << int(filter) << ": " << source << " to " << destination);
            const KernelWeights table(source, destination, filter);
            int most = 0;
            for (int d = 0; d < destination; ++d) {
                ASSERT_GE(table.first(d), 0);
                ASSERT_GE(table.count(d), 1);
                ASSERT_LE(table.first(d) + table.count(d), source);
                int32_t sum = 0;
                for (const int32_t w : weightsOf(table, d))
                    sum += w;
                ASSERT_EQ(sum, KernelWeights::kOne) << "pixel " << d;
                most = std::max(most, table.count(d));
            }
            EXPECT_EQ(table.maxTaps(), most);
        }
}

TEST(KernelWeights, KnownBlends)
{
    constexpr int32_t one = KernelWeights::kOne;
    // Interpolating filters at the same size give each sample back.
    for (const ResampleFilter filter : kFilters) {
        const KernelWeights same(5, 5, filter);
        for (int d = 0; d < 5; ++d) {
            const std::vector<int32_t> w = weightsOf(same, d);
            ASSERT_EQ(w[size_t(d - same.first(d))], one) << int(filter) << " pixel " << d;
        }
    }
    // Doubling with the triangle: each new pixel lies a quarter of the way to a neighbour; the
    // ends repeat the edge pixel.
    const KernelWeights doubled(3, 6, ResampleFilter::Triangle);
    EXPECT_EQ(weightsOf(doubled, 0), std::vector<int32_t>{one});
    EXPECT_EQ(doubled.first(1), 0);
    EXPECT_EQ(weightsOf(doubled, 1), (std::vector<int32_t>{3 * one / 4, one / 4}));
    EXPECT_EQ(doubled.first(5), 2);
    EXPECT_EQ(weightsOf(doubled, 5), std::vector<int32_t>{one});
    // Halving by area: two source pixels at a half each, the one that only touches left out.
    const KernelWeights halved(4, 2, ResampleFilter::Area);
    EXPECT_EQ(halved.first(1), 2);
    EXPECT_EQ(weightsOf(halved, 1), (std::vector<int32_t>{one / 2, one / 2}));
}
