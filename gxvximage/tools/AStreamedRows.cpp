/*
 * Gives the rendering library a bitmap's rows, either decoded from its picture file as they are
 * read or taken from pixels already held. A streamed row is first read whole into m_row. It is
 * then copied out as it is, or, for a depth map, checked for colour and widened to two-byte
 * levels. ofPictureAndMap opens the picture's source and the map's source and hands both back only
 * when both could be opened.
 */
#include "tools/AStreamedRows.h"

#include "host/formats/APictureFilePixels.h"
#include "host/model/ABitmap.h"

#include <cstring>

AStreamedRows::AStreamedRows(std::unique_ptr<APictureRowStream> stream, ABitmapRows::Kind kind)
    : m_stream(std::move(stream)), m_kind(kind),
      m_row(size_t(m_stream->width()) * size_t(m_stream->bytesPerPixel()))
{}

gxv::Status AStreamedRows::read(int y, uint8_t* out)
{
    // The stream's own failure is returned unchanged, and out is left untouched.
    if (gxv::Status read = m_stream->read(y, m_row.data()); !read)
        return read;
    const int width = m_stream->width(), bpp = m_stream->bytesPerPixel();
    // RGB rows pass through as they are. A stream that already gives two bytes per pixel is taken
    // as holding levels and is copied without a check.
    if (m_kind == ABitmapRows::Kind::Rgb || bpp == 2) {
        std::memcpy(out, m_row.data(), m_row.size());
        return {};
    }
    // The first coloured pixel found fails the whole row before anything is written to out, and
    // its x and the row's y are named in the message.
    if (const int x = ABitmapRows::colouredPixel(m_row.data(), width, bpp); x >= 0)
        return gxv::Status::failure("the depth map is not grey: it has colour at pixel " + std::to_string(x) +
                                    ", " + std::to_string(y));
    for (int x = 0; x < width; ++x) {
        // Multiplying by 257 repeats an 8-bit grey in both bytes, so 255 becomes 65535 and 128
        // becomes 32896. The memcpy stores the level in the machine's byte order.
        const uint16_t level = uint16_t(ABitmapRows::greyOf(&m_row[size_t(x) * 3], 3) * 257);
        std::memcpy(out + size_t(x) * 2, &level, 2);
    }
    return {};
}

gxv::Expected<AStreamedRows::Rows> AStreamedRows::of(const ABitmap& bitmap, ABitmapRows::Kind kind)
{
    // Only a bitmap whose file can still be streamed takes this path. A failure to open its rows
    // is passed on with the file's status.
    if (APictureFilePixels* file = APictureFilePixels::streamableOf(bitmap)) {
        auto stream = file->openRows();
        if (!stream)
            return stream.status();
        return Rows(std::make_unique<AStreamedRows>(std::move(*stream), kind));
    }
    // Otherwise the rows come from pixels held in memory, and the failure message carries the
    // bitmap's last error.
    const HTOBitmap* pixels = bitmap.getPixelsToRead();
    if (!pixels)
        return gxv::Status::failure("the pixels cannot be read: " + bitmap.lastError());
    return Rows(std::make_unique<ABitmapRows>(*pixels, kind));
}

gxv::Status AStreamedRows::ofPictureAndMap(const ABitmap& picture, const ABitmap& map, Rows& pictureRows,
                                           Rows& mapLevels)
{
    gxv::Expected<Rows> rgb = of(picture, ABitmapRows::Kind::Rgb);
    if (!rgb)
        return rgb.status();
    gxv::Expected<Rows> levels = of(map, ABitmapRows::Kind::Levels);
    if (!levels)
        return levels.status();
    // Both outputs are assigned only here, after both sources opened, so a failure leaves
    // pictureRows and mapLevels as they were.
    pictureRows = std::move(rgb).value();
    mapLevels = std::move(levels).value();
    return {};
}
