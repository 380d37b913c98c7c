// Feeds arbitrary bytes to the host's PNG reader, straight from memory. With
// GXV_FUZZ_SEED_DIR set, the start-up writes seed pictures into that folder first: the
// project's own PNG writer's files and libpng's own in the layouts the writer never makes
// (palette with transparency, 16-bit, interlaced).
#include "FuzzPictureInput.h"
#include "host/formats/ABitmapPngWriter.h"
#include "host/model/ATransparentBitmap.h"

#include "host/PictureWriters.h"

namespace {

void fillPattern(ABitmap& bitmap, int seed)
{
    const int bytes = bitmap.getBitsPerPixel() / 8;
    std::vector<uint8_t> px(size_t(bitmap.getWidth()) * bitmap.getHeight() * bytes);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i * 11 + seed);
    bitmap.lockAccess();
    bitmap.writeData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), px.data(), -1);
    bitmap.unlockAccess();
}

void writeSeeds(const std::filesystem::path& folder)
{
    ABitmap colour;
    if (colour.createBitmap(12, 8, 300, 300, 24, 1, BI_COLOR, 0, nullptr)) {
        fillPattern(colour, 1);
        static_cast<void>(writePngFile(colour, (folder / "rgb.png").string()));
    }
    ABitmap grey;
    if (grey.createBitmap(8, 8, 72, 72, 8, 1, BI_GREY, 0, nullptr)) {
        fillPattern(grey, 2);
        static_cast<void>(writePngFile(grey, (folder / "grey.png").string()));
    }
    ATransparentBitmap masked;
    auto mask = std::make_unique<ABitmap>();
    if (masked.createBitmap(6, 5, 150, 150, 24, 1, BI_COLOR, 0, nullptr) &&
        mask->createBitmap(6, 5, 150, 150, 8, 1, BI_MASK, 0, nullptr)) {
        fillPattern(masked, 3);
        fillPattern(*mask, 4);
        masked.setMaskBitmap(mask.release());
        static_cast<void>(writePngFile(masked, (folder / "rgba.png").string()));
    }
    // 9 x 7 pictures in layouts of libpng's own.
    auto bytes = [](size_t count) {
        samples::Bytes out(count);
        for (size_t i = 0; i < count; ++i)
            out[i] = uint8_t(i * 29);
        return out;
    };
    samples::PngSample palette{9, 7, PNG_COLOR_TYPE_PALETTE, 2, samples::Bytes(7 * 3, 0x1b)};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    palette.trns = {0, 128};
    palette.pixelsPerMetre = 11811;
    samples::writePng((folder / "palette.png").string(), palette);
    samples::PngSample rgba16{9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, bytes(9 * 7 * 8)};
    rgba16.interlaced = true;
    samples::writePng((folder / "rgba16_interlaced.png").string(), rgba16);
    samples::writePng((folder / "grey_alpha.png").string(),
                      {9, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, bytes(9 * 7 * 2)});
}

}  // namespace

GXV_PICTURE_FUZZ_TARGET(Png)
