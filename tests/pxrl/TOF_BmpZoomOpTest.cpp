/*
 * Checks TOF_BmpZoomOp resampling through one helper. The helper appends a source bitmap, may
 * limit the work to a marquee, runs doAction with an optional progress sink and takes the result
 * bitmap back from the operation. The tests check that flat colours stay flat in all four methods
 * and that halves round to the nearest level. They check nearest-neighbour pixel copies, bilinear
 * output against stb's resize, and Lanczos output on a ramp. They also check marquee limits,
 * refused requests and cancelling.
 */
#include "pxrl/TOF_BmpZoomOp.h"

#include "TestProgress.h"
#include "pxrl/HTOBitmap.h"

#include <stb/stb_image_resize.h>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<HTOBitmap> zoom(HTOBitmap& src, unsigned w, unsigned h, int method, int* status = nullptr,
                                HTOMarquee* marquee = nullptr, HTOProgressInfo* progress = nullptr)
{
    // The helper returns null when the operation made no bitmap, and the refusal tests rely on
    // this. The status from doAction is copied out only when asked for.
    TOF_BmpZoomOp op(w, h, method);
    op.appendHTOBitmap(&src);
    if (marquee)
        op.resetMarquee(new HTOMarquee(*marquee));
    int s = op.doAction(progress);
    if (status)
        *status = s;
    return std::unique_ptr<HTOBitmap>(op.removeHTOBitmap());
}

std::unique_ptr<HTOBitmap> filled(int w, int h, std::vector<uint8_t> pixel)
{
    // One byte per sample gives the depth: 1 byte is 8-bit grey, 3 is 24-bit colour and 4 is
    // 32-bit colour.
    int bits = int(pixel.size()) * 8;
    auto bmp = HTOBitmap::create(w, h, bits == 8 ? BI_GREY : BI_COLOR, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy(pixel.begin(), pixel.end(), bmp->row(y) + size_t(x) * pixel.size());
    return bmp;
}

bool allPixelsAre(const HTOBitmap& bmp, const std::vector<uint8_t>& pixel)
{
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            if (!std::equal(pixel.begin(), pixel.end(), bmp.row(y) + size_t(x) * pixel.size()))
                return false;
    return true;
}

}  // namespace

TEST(TOF_BmpZoomOpTest, ConstantImagesStayConstant)
{
    for (int method : {HTO_ZOOM_NEAREST, HTO_ZOOM_BILINEAR, HTO_ZOOM_BICUBIC, HTO_ZOOM_LANCZOS3}) {
        // From 100 x 80, 37 x 23 reduces and 250 x 190 enlarges, so both directions are covered.
        for (auto [w, h] : {std::pair{37u, 23u}, std::pair{250u, 190u}}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " " << w << "x" << h);
            for (std::vector<uint8_t> px :
                 {std::vector<uint8_t>{12, 200, 77}, std::vector<uint8_t>{250, 3, 128, 255}}) {
                auto out = zoom(*filled(100, 80, px), w, h, method);
                ASSERT_TRUE(out);
                EXPECT_EQ(std::pair(out->width(), out->height()), std::pair(int(w), int(h)));
                EXPECT_TRUE(allPixelsAre(*out, px));
            }
        }
    }
}

// Halving stripes of 0 and 255 gives 127.5 inside the picture, which rounds to
// 128, in grey and in colour.
TEST(TOF_BmpZoomOpTest, HalfLevelsRoundToTheNearest)
{
    for (auto [type, samples] : {std::pair{BI_GREY, 1}, std::pair{BI_COLOR, 3}}) {
        auto stripes = HTOBitmap::create(8, 2, type);
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 8 * samples; ++i)
                stripes->row(y)[i] = uint8_t(i / samples % 2 ? 255 : 0);
        auto half = zoom(*stripes, 4, 1, HTO_ZOOM_BILINEAR);
        ASSERT_TRUE(half);
        // Output pixel 1 has its centre at source x (1 + 0.5) * 2 - 0.5 = 2.5, halfway between 0
        // and 255. That gives 127.5, which must round to 128.
        for (int i = samples; i < 3 * samples; ++i)
            EXPECT_EQ(half->row(0)[i], 128) << samples << " samples, sample " << i;
    }
}

TEST(TOF_BmpZoomOpTest, NearestNeighbourCopiesSourcePixels)
{
    auto src = HTOBitmap::create(4, 2, BI_GREY);
    // Row 0 of the source is 10 to 40 and row 1 is 50 to 80.
    const uint8_t px[] = {10, 20, 30, 40, 50, 60, 70, 80};
    src->setBits({0, 0, 4, 2}, px);
    // Doubling both sides maps output rows 0 and 1 to source row 0 and rows 2 and 3 to source row
    // 1, with each column repeated.
    auto up = zoom(*src, 8, 4, HTO_ZOOM_NEAREST);
    auto down = zoom(*src, 2, 1, HTO_ZOOM_NEAREST);
    ASSERT_TRUE(up && down);
    const auto rowOf = [](const HTOBitmap& bmp, int y) {
        return std::vector<uint8_t>(bmp.row(y), bmp.row(y) + bmp.width());
    };
    EXPECT_EQ(rowOf(*up, 1), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));
    EXPECT_EQ(rowOf(*up, 3), (std::vector<uint8_t>{50, 50, 60, 60, 70, 70, 80, 80}));
    EXPECT_EQ(rowOf(*down, 0),
              (std::vector<uint8_t>{60, 80}));  // centres of the source pairs: x 1 and 3, row 1
}

// Rows made in bands on several threads, reducing and enlarging: bilinear
// within rounding of an independent whole-image resize (stb's); Lanczos keeps
// a ramp a ramp (away from the edges, where repeated edge pixels bend it).
TEST(TOF_BmpZoomOpTest, BandedResamplingMatchesAWholeImageResize)
{
    auto src = HTOBitmap::create(61, 301, BI_COLOR, 24);
    // The values change along both axes and with x * y, so a band or row placed wrongly shows up
    // as a difference.
    for (int y = 0; y < 301; ++y)
        for (int x = 0; x < 61 * 3; ++x)
            src->row(y)[x] = uint8_t((x * 31 + y * 17 + (x * y) % 7) & 0xFF);
    auto ramp = HTOBitmap::create(61, 301, BI_GREY, 8);
    for (int y = 0; y < 301; ++y)
        for (int x = 0; x < 61; ++x)
            ramp->row(y)[x] = uint8_t(2 * x + 60);
    // 40 x 130 reduces both sides of 61 x 301, and 90 x 520 enlarges both.
    for (auto [w, h] : {std::pair{40, 130}, std::pair{90, 520}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        auto out = zoom(*src, unsigned(w), unsigned(h), HTO_ZOOM_BILINEAR);
        ASSERT_TRUE(out);
        std::vector<uint8_t> whole(size_t(w) * size_t(h) * 3);
        // The reference stb resize uses 3 channels, no alpha, clamped edges, a triangle (bilinear)
        // filter and linear colour space. The source stride is rowBytes and the output is packed
        // at w * 3 bytes per row.
        ASSERT_TRUE(stbir_resize_uint8_generic(src->row(0), 61, 301, int(src->rowBytes()), whole.data(), w, h,
                                               w * 3, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                               STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr));
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i)
                ASSERT_LE(std::abs(out->row(y)[i] - whole[size_t(y * w * 3 + i)]), 1)
                    << "row " << y << " sample " << i;

        auto rampOut = zoom(*ramp, unsigned(w), unsigned(h), HTO_ZOOM_LANCZOS3);
        ASSERT_TRUE(rampOut);
        for (int y = 0; y < h; y += 7)
            for (int x = w / 5; x < w - w / 5; ++x) {
                // The output centre x + 0.5 is scaled by 61 / w into source pixels, less 0.5, and
                // then mapped through the ramp 2s + 60. For w = 40 and x = 8 that gives 8.5 *
                // 1.525 - 0.5 = 12.46, so the expected value is about 84.9.
                const double want = 2.0 * ((x + 0.5) * 61.0 / w - 0.5) + 60.0;
                ASSERT_NEAR(rampOut->row(y)[x], want, 1.0) << "row " << y << " column " << x;
            }
    }
}

TEST(TOF_BmpZoomOpTest, MarqueeLimitsTheSourceAndBadRequestsAreRefused)
{
    auto src = filled(20, 20, {0, 0, 0});
    // Black 20 x 20 with a 180 square over columns and rows 5 to 14.
    for (int y = 5; y < 15; ++y)
        std::fill_n(src->row(y) + 5 * 3, 10 * 3, uint8_t(180));
    // The marquee is exactly the square, so every output pixel must be 180 and no black may bleed
    // in from outside it.
    HTOMarquee inner(HTORect{5, 5, 15, 15});
    auto out = zoom(*src, 30, 30, HTO_ZOOM_BILINEAR, nullptr, &inner);
    ASSERT_TRUE(out);
    EXPECT_TRUE(allPixelsAre(*out, {180, 180, 180}));

    HTOMarquee outside(HTORect{40, 40, 50, 50});
    struct Case {
        unsigned w, h;
        int method;
        HTOMarquee* marquee;
        int status;
    };
    // The refused requests are a marquee wholly outside the 20 x 20 source, method 7, a zero width
    // and a 100000 x 100000 result. The first two are parameter errors and the last two are size
    // errors.
    const Case cases[] = {
        {30, 30, HTO_ZOOM_BILINEAR, &outside, HTO_ERR_PARAM},
        {4, 4, 7, nullptr, HTO_ERR_PARAM},
        {0, 4, HTO_ZOOM_BILINEAR, nullptr, HTO_ERR_SIZE},
        {100000, 100000, HTO_ZOOM_BILINEAR, nullptr, HTO_ERR_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " method " << c.method);
        int status = HTO_OK;
        EXPECT_FALSE(zoom(*src, c.w, c.h, c.method, &status, c.marquee));
        EXPECT_EQ(status, c.status);
    }
}

TEST(TOF_BmpZoomOpTest, CancelEndsTheZoomAndIsRecorded)
{
    // A cancel level of 2 makes the third report return true.
    TestProgress cancelThird(2);
    int status = HTO_OK;
    auto out = zoom(*filled(50, 50, {5, 6, 7}), 100, 400, HTO_ZOOM_BICUBIC, &status, nullptr, &cancelThird);
    EXPECT_EQ(status, HTO_ERR_CANCELLED);
    ASSERT_TRUE(out);
    // The returned bitmap records the cancel as well as the status, and exactly three reports show
    // that nothing was reported after the cancelling one.
    EXPECT_EQ(out->doOperations(nullptr), HTO_ERR_CANCELLED);
    EXPECT_EQ(cancelThird.reports.size(), 3u);
}
