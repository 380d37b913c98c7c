// The lens preview shows, for each viewing angle, the average of the band of every lens's strip
// that the angle looks at, whichever way the lenses run: a view where the band lies on one, a
// blend where it straddles two.
#include "serve/PreviewImage.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <array>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;
const Rgb kViews[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr int kPitch = 4;  // 80 dpi under 20 lpi

// A print of lenses of 4 views each; the views alternate by columns, or by rows when the
// lenses run across. Counts the rows it is asked for.
struct Print {
    bool horizontal = false;
    int side = 40;
    int rowsRead = 0;
    PreviewImage::PrintRows rows()
    {
        return {side, side, [this](int y, uint8_t* rgb) {
                    ++rowsRead;
                    for (int x = 0; x < side; ++x)
                        std::copy_n(kViews[(horizontal ? y : x) % kPitch].begin(), 3, rgb + x * 3);
                    return true;
                }};
    }
};

std::vector<Rgb> decode(const std::string& png, int& width, int& height)
{
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()),
                                            &width, &height, &channels, 3);
    std::vector<Rgb> out;
    for (int i = 0; pixels && i < width * height; ++i)
        out.push_back({pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2]});
    stbi_image_free(pixels);
    return out;
}

}  // namespace

TEST(LensPreview, EachAngleShowsTheViewUnderThatPartOfEveryLens)
{
    // Half of view 1 (green) and half of view 2 (blue).
    const Rgb kMiddle = {0, 128, 128};
    struct Case {
        bool horizontal;
        double angle;
        Rgb seen;
    };
    const Case cases[] = {{false, -1.0, kViews[0]}, {false, 0.0, kMiddle}, {false, 1.0, kViews[3]},
                          {true, -1.0, kViews[0]},  {true, 0.0, kMiddle},  {true, -1.0 / 3, kViews[1]}};
    for (const Case& c : cases) {
        Print print{c.horizontal};
        const auto png = PreviewImage::lensPng(print.rows(), {80, 20, c.horizontal, 4}, c.angle, 512, {});
        ASSERT_TRUE(png && !png->empty()) << png.reason();
        int width = 0, height = 0;
        const std::vector<Rgb> pixels = decode(*png, width, height);
        // One pixel a lens across the lenses, the same spacing along them.
        EXPECT_EQ(std::tuple(width, height, pixels), std::tuple(10, 10, std::vector<Rgb>(100, c.seen)))
            << "angle " << c.angle << (c.horizontal ? " across" : " down");
    }
}

TEST(LensPreview, APosterIsPreviewedFromTheFewRowsItSamplesAndAStoppedOneIsDropped)
{
    for (const bool horizontal : {false, true}) {
        Print poster{horizontal, 8000};
        const auto png = PreviewImage::lensPng(poster.rows(), {80, 20, horizontal, 4}, -1.0, 100, {});
        ASSERT_TRUE(png && !png->empty()) << png.reason();
        int width = 0, height = 0;
        EXPECT_EQ(decode(*png, width, height).front(), kViews[0]);
        EXPECT_LE(poster.rowsRead, 101) << (horizontal ? "across" : "down");
    }
    // A stopped preview is dropped as cancelled, a pitchless one as failed.
    Print print;
    int asked = 0;
    const auto stopAfterThree = [&] { return ++asked > 3; };
    EXPECT_TRUE(
        PreviewImage::lensPng(print.rows(), {80, 20, false}, 0, 512, stopAfterThree).status().isCancelled());
    EXPECT_EQ(print.rowsRead, 3);
    const auto pitchless = PreviewImage::lensPng(print.rows(), {80, 0, false}, 0, 512, {});
    EXPECT_EQ(pitchless.status().kind(), gxv::Status::Kind::Failed);
    EXPECT_FALSE(pitchless.reason().empty());
}
