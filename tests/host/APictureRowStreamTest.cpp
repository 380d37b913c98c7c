// A picture's rows read while another thread decodes the file: the pixels a whole read gives,
// whether the rows stream or the picture is kept whole to be turned upright; damage told with
// the file's name; a row asked again refused; a stream left part-way stopped, not waited on.
#include "host/formats/APictureRowStream.h"

#include "PictureSamples.h"
#include "support/TempFolder.h"

namespace {

using namespace samples;

// Every row in order; the first failure's reason in place of the pixels.
std::pair<Bytes, std::string> readAll(APictureRowStream& rows)
{
    const size_t rowBytes = size_t(rows.width()) * size_t(rows.bytesPerPixel());
    Bytes out(rowBytes * size_t(rows.height()));
    for (int y = 0; y < rows.height(); ++y)
        if (const gxv::Status read = rows.read(y, out.data() + size_t(y) * rowBytes); !read)
            return {Bytes(), read.reason()};
    return {out, ""};
}

TEST(APictureRowStream, RowsAreThoseOfTheWholePictureStreamedOrTurned)
{
    TempFolder dir;
    const int w = 37, h = 70;  // more rows than are decoded ahead, an odd width
    const Bytes rgb = pattern(w, h, 3);
    writePng(dir.str("flat.png"), PngSample(w, h, PNG_COLOR_TYPE_RGB, 8, rgb));
    TiffSample turned(w, h, 3, PHOTOMETRIC_RGB, 0, rgb);
    turned.orientation = ORIENTATION_BOTRIGHT;
    writeTiff(dir.str("turned.tif"), turned);
    for (const auto& [name, streamed] : {std::pair("flat.png", true), std::pair("turned.tif", false)}) {
        auto opened = APictureRowStream::open(dir.str(name), false);
        std::string error;
        auto whole = readFile(dir.str(name), error);
        ASSERT_TRUE(opened && whole) << opened.reason() << error;
        APictureRowStream& rows = **opened;
        EXPECT_EQ(std::tuple(rows.width(), rows.height(), rows.isStreamed()), std::tuple(w, h, streamed));
        const auto [read, reason] = readAll(rows);
        EXPECT_TRUE(read == pixels(*whole)) << name << ": " << reason;
    }
}

TEST(APictureRowStream, DamageAndMisuseAreToldAndALeftStreamStops)
{
    TempFolder dir;
    const int w = 64, h = 256;         // several chunks of image data: the cut falls past the first
    const Bytes rgb = noise(w, h, 3);  // half the file is half the picture
    writePng(dir.str("cut.png"), PngSample(w, h, PNG_COLOR_TYPE_RGB, 8, rgb));
    Bytes bytes = loadBytes(dir.str("cut.png"));
    saveBytes(dir.str("left.png"), bytes);
    bytes.resize(bytes.size() / 2);
    saveBytes(dir.str("cut.png"), bytes);

    auto cut = APictureRowStream::open(dir.str("cut.png"), false);
    ASSERT_TRUE(cut) << cut.reason();
    const auto [none, reason] = readAll(**cut);
    EXPECT_NE(reason.find(dir.str("cut.png") + ": PNG"), std::string::npos) << reason;
    auto missing = APictureRowStream::open(dir.str("none.png"), false);
    EXPECT_NE(missing.reason().find(dir.str("none.png")), std::string::npos) << missing.reason();

    auto left = APictureRowStream::open(dir.str("left.png"), false);
    ASSERT_TRUE(left) << left.reason();
    Bytes row(size_t(w) * 3);
    EXPECT_TRUE((*left)->read(0, row.data()));
    EXPECT_TRUE((*left)->read(40, row.data()));  // rows between are dropped
    EXPECT_TRUE(row == Bytes(rgb.begin() + 40 * w * 3, rgb.begin() + 41 * w * 3));
    EXPECT_FALSE((*left)->read(20, row.data()));
    // The stream goes here with rows unread: its decoder must end rather than wait for them.
}

}  // namespace
