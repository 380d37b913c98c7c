// gxhost depth-views run as a user would: views that agree with compose pixel for pixel, maps
// of every depth, size and polarity giving the views they should, and bad input refused with
// its cause and nothing left behind.
#include "GxHostFixture.h"

#include "host/PictureWriters.h"

#include "doz/store/ViewsPackage.h"

#include <fstream>

namespace {

constexpr int kWidth = 60, kHeight = 20;
// The square in the picture, and the two colours of the scene.
constexpr int kLeft = 44, kTop = 6, kSide = 8;
constexpr uint8_t kSquare[3] = {210, 40, 30}, kGround[3] = {30, 110, 170};

bool inSquare(int x, int y)
{
    return x >= kLeft && x < kLeft + kSide && y >= kTop && y < kTop + kSide;
}

class DepthViewsCommandTest : public GxHostTest {
protected:
    // A picture, kWidth x kHeight unless given, whose pixel (x, y) is colour(x, y):
    // three samples of colour, or one of grey in `bits` bits.
    template <class Colour>
    fs::path picture(const std::string& name, int channels, int bits, Colour colour, int width = kWidth,
                     int height = kHeight)
    {
        samples::Bytes rows;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const unsigned value = colour(x, y, c);
                    if (bits == 16)
                        rows.push_back(uint8_t(value >> 8));
                    rows.push_back(uint8_t(value));
                }
        const fs::path path = dir / (name + ".png");
        samples::writePng(path.string(),
                          samples::PngSample(width, height,
                                             channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, bits,
                                             rows));
        return path;
    }
    // A 16-bit grey TIFF map stored in the given orientation, its samples level(x, y).
    template <class Level>
    fs::path tiff16(const std::string& name, int orientation, Level level)
    {
        samples::Bytes rows;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint16_t value = uint16_t(level(x, y));
                rows.insert(rows.end(), reinterpret_cast<const uint8_t*>(&value),
                            reinterpret_cast<const uint8_t*>(&value) + 2);
            }
        samples::TiffSample sample(kWidth, kHeight, 1, PHOTOMETRIC_MINISBLACK, 0, rows);
        sample.bits = 16;
        sample.orientation = orientation;
        const fs::path path = dir / (name + ".tif");
        samples::writeTiff(path.string(), sample);
        return path;
    }
    fs::path scene()
    {
        return picture("scene", 3, 8,
                       [](int x, int y, int c) { return inSquare(x, y) ? kSquare[c] : kGround[c]; });
    }

    // Every view of a package: R, G, B (and a mask) rows, one after the other.
    std::vector<std::vector<uint8_t>> views(const std::string& name)
    {
        vx_doz::ViewsPackage package;
        EXPECT_EQ(package.LoadPackage((dir / "out" / name / (name + ".vxv")).string()), 0)
            << package.GetLastErrorText();
        std::vector<std::vector<uint8_t>> all;
        for (int v = 0; v < package.GetNumberOfViews(); ++v) {
            vx_doz::VxImage* view = package.GetImage(v);
            std::vector<uint8_t> pixels(size_t(view->GetScanlineSize()) * view->GetImageHeight());
            for (int y = 0; y < view->GetImageHeight(); ++y)
                EXPECT_EQ(view->ReadScanline(pixels.data() + size_t(y) * view->GetScanlineSize(), y), 0);
            view->Close();
            all.push_back(std::move(pixels));
        }
        return all;
    }

    const std::string out = " -o " + (dir / "out").string();
    // 20 pixels an inch: a square 1.5 inches in front moves 8 pixels in the outermost views.
    const std::string print = " --lpi 40 --dpi 600 --width 3 --views 5";
};

}  // namespace

TEST_F(DepthViewsCommandTest, ASquareLandsWhereComposePutsAMemberOfItsDepth)
{
    // The same scene as a composite view: the background at 0 and the square, a package of
    // its own, at its place and depth. The square reaches the picture's right edge and the
    // holes it opens show the background, so every pixel of every view must agree.
    const fs::path map = picture("map", 1, 8, [](int x, int y, int) { return inSquare(x, y) ? 255 : 0; });
    const fs::path ground = picture("ground", 3, 8, [](int, int, int c) { return kGround[c]; });
    const fs::path square = picture(
        "square", 3, 8, [](int, int, int c) { return kSquare[c]; }, kSide, kSide);
    for (const char* depth : {"1.5", "0.7"}) {
        SCOPED_TRACE(depth);
        fs::remove_all(dir / "out");
        ok("depth-views " + scene().string() + " " + map.string() + out + " --name D" + print +
           " --far 0 --near " + depth);
        ok("motion-view" + out + " --name G --lpi 40 --dpi 600 --width 3 " + ground.string());
        ok("motion-view" + out + " --name Q --lpi 40 --dpi 600 --width 0.4 " + square.string());
        ok("compose" + out + " --name C --views 5 " + (dir / "out/G/G.vxv").string() + ":0 " +
           (dir / "out/Q/Q.vxv").string() + ":" + depth + ":" + std::to_string(kLeft) + "," +
           std::to_string(kTop));
        const auto rendered = views("D"), composed = views("C");
        ASSERT_EQ(rendered.size(), 5u);
        ASSERT_EQ(composed.size(), 5u);
        for (size_t v = 0; v < 5; ++v)
            for (size_t p = 0; p < size_t(kWidth * kHeight); ++p)
                ASSERT_TRUE(std::equal(&rendered[v][p * 3], &rendered[v][p * 3] + 3, &composed[v][p * 4]))
                    << "view " << v << " pixel " << p % kWidth << "," << p / kWidth;
    }
}

TEST_F(DepthViewsCommandTest, MapsOfAnyDepthSizeOrPolarityGiveTheViewsTheyShould)
{
    // A map with a ramp and the square; the same map in 16 bits, at twice the size (each
    // pixel a 2 x 2 block, which resizing brings back exactly), and inverted with black near.
    auto level = [](int x, int y) { return inSquare(x, y) ? 255u : unsigned(x * 3); };
    const fs::path eight = picture("eight", 1, 8, [&](int x, int y, int) { return level(x, y); });
    const fs::path sixteen = picture("sixteen", 1, 16, [&](int x, int y, int) { return level(x, y) * 257; });
    const fs::path twice = picture(
        "twice", 1, 8, [&](int x, int y, int) { return level(x / 2, y / 2); }, 2 * kWidth, 2 * kHeight);
    const fs::path inverted = picture("inverted", 1, 8, [&](int x, int y, int) { return 255 - level(x, y); });
    // In a TIFF stored turned 180 degrees, as its orientation tag says.
    const fs::path turned = tiff16("turned", ORIENTATION_BOTRIGHT, [&](int x, int y) {
        return level(kWidth - 1 - x, kHeight - 1 - y) * 257;
    });
    const std::string depths = print + " --near 1 --far -0.5";
    ok("depth-views " + scene().string() + " " + eight.string() + out + " --name Eight" + depths);
    const auto expected = views("Eight");
    // The views do move: the outermost differ from the middle one.
    EXPECT_NE(expected.front(), expected[2]);
    struct Case {
        const char* name;
        fs::path map;
        const char* options;
    };
    const Case cases[] = {{"Sixteen", sixteen, ""},
                          {"Turned", turned, ""},
                          {"Twice", twice, ""},
                          {"Inverted", inverted, " --black-near"}};
    for (const Case& c : cases) {
        ok("depth-views " + scene().string() + " " + c.map.string() + out + " --name " + c.name + depths +
           c.options);
        EXPECT_EQ(views(c.name), expected) << c.name;
    }
}

TEST_F(DepthViewsCommandTest, SixteenBitMapsPlaceDepthsFinerThanEightBits)
{
    // A ramp across the picture whose 16-bit levels lie between the 8-bit ones: rounded to 8
    // bits, some pixels land one place off in the outer views.
    const fs::path textured =
        picture("textured", 3, 8, [](int x, int y, int c) { return (x * 37 + y * 11 + c * 80) % 256; });
    auto ramp = [](int x, int y) { return unsigned(x * kHeight + y) * 65535u / (kWidth * kHeight - 1); };
    const fs::path rounded =
        picture("rounded", 1, 8, [&](int x, int y, int) { return (ramp(x, y) * 255 + 32767) / 65535; });
    const std::string depths = " --lpi 40 --dpi 600 --width 3 --views 5 --near 10 --far 0";
    ok("depth-views " + textured.string() + " " + rounded.string() + out + " --name Rounded" + depths);
    const auto coarse = views("Rounded");
    const std::pair<const char*, fs::path> fine[] = {
        {"Tiff", tiff16("fine", ORIENTATION_TOPLEFT, ramp)},
        {"Png", picture("fine", 1, 16, [&](int x, int y, int) { return ramp(x, y); })}};
    for (const auto& [name, map] : fine) {
        ok("depth-views " + textured.string() + " " + map.string() + out + " --name " + name + depths);
        EXPECT_NE(views(name), coarse) << name;
    }
}

TEST_F(DepthViewsCommandTest, BadInputIsRefusedWithItsCauseAndNothingWritten)
{
    const fs::path grey = picture("grey", 1, 8, [](int x, int, int) { return x * 4; });
    const fs::path colour =
        picture("colour", 3, 8, [](int x, int y, int c) { return c == 0 && x == 7 && y == 19 ? 90 : 60; });
    const fs::path dot = picture(
        "dot", 1, 8, [](int, int, int) { return 128; }, 1, 1);
    const fs::path square = picture(
        "squaremap", 1, 8, [](int, int, int) { return 128; }, 20, 20);
    const fs::path broken = dir / "broken.png";
    std::ofstream(broken) << "not a picture";
    // Cut short: found wanting only when its rows are being rendered.
    const fs::path cut = dir / "cut.png";
    fs::copy_file(grey, cut);
    fs::resize_file(cut, fs::file_size(grey) - 30);
    struct Case {
        std::string map, options;
        int exitCode;
        std::string cause;
    };
    const Case cases[] = {
        {colour.string(), "", 1, "the depth map is not grey: it has colour at pixel 7, 19"},
        {broken.string(), "", 1, broken.string()},
        {cut.string(), "", 1, cut.string() + ": PNG: "},
        {dot.string(), "", 1, "the depth map is a single pixel"},
        {square.string(), "", 1, "the depth map is 20 x 20 pixels, another shape than the picture's 60 x 20"},
        {grey.string(), " --near nan", 2, "\"nan\" is not a finite number of inches"},
        {grey.string(), " --far -inf", 2, "\"-inf\" is not a finite number of inches"},
        {grey.string(), " --near 30", 1, "the near depth moves a pixel 161 pixels in the outermost views"},
    };
    for (const Case& c : cases) {
        expectRefused("depth-views " + scene().string() + " " + c.map + out + " --name Bad" + print +
                          c.options,
                      c.exitCode, c.cause);
        EXPECT_FALSE(fs::exists(dir / "out")) << c.cause;
        EXPECT_TRUE(fs::is_empty(tmp())) << c.cause;
    }
}
