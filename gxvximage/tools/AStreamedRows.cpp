#include "tools/AStreamedRows.h"

#include "host/formats/APictureFilePixels.h"
#include "host/model/ABitmap.h"

#include <cstring>

AStreamedRows::AStreamedRows(std::unique_ptr<APictureRowStream> stream, ABitmapRows::Kind kind)
    : m_stream(std::move(stream)), m_kind(kind),
      m_row(size_t(m_stream->width()) * size_t(m_stream->bytesPerPixel()))
{}

vx_doz::VxStatus AStreamedRows::readRow(int y, uint8_t* out)
{
    if (!m_stream->readRow(y, m_row.data(), m_error))
        return vx_doz::kVxFailed;
    const int width = m_stream->width(), bpp = m_stream->bytesPerPixel();
    if (m_kind == ABitmapRows::Kind::Rgb || bpp == 2) {
        std::memcpy(out, m_row.data(), m_row.size());
        return vx_doz::kVxOk;
    }
    if (const int x = ABitmapRows::colouredPixel(m_row.data(), width, bpp); x >= 0) {
        m_error = "the depth map is not grey: it has colour at pixel " + std::to_string(x) + ", " +
                  std::to_string(y);
        return vx_doz::kVxFailed;
    }
    for (int x = 0; x < width; ++x) {
        const uint16_t level = uint16_t(ABitmapRows::greyOf(&m_row[size_t(x) * 3], 3) * 257);
        std::memcpy(out + size_t(x) * 2, &level, 2);
    }
    return vx_doz::kVxOk;
}

std::unique_ptr<vx_doz::RowSource> AStreamedRows::of(const ABitmap& bitmap, ABitmapRows::Kind kind,
                                                     std::string& error)
{
    if (APictureFilePixels* file = APictureFilePixels::streamableOf(bitmap)) {
        std::unique_ptr<APictureRowStream> stream = file->openRows(error);
        return stream ? std::make_unique<AStreamedRows>(std::move(stream), kind) : nullptr;
    }
    const HTOBitmap* pixels = bitmap.getPixelsToRead();
    if (!pixels) {
        error = "the pixels cannot be read: " + bitmap.getPixelError();
        return nullptr;
    }
    return std::make_unique<ABitmapRows>(*pixels, kind);
}

bool AStreamedRows::ofPictureAndMap(const ABitmap& picture, const ABitmap& map,
                                    std::unique_ptr<vx_doz::RowSource>& pictureRows,
                                    std::unique_ptr<vx_doz::RowSource>& mapLevels, std::string& error)
{
    pictureRows = of(picture, ABitmapRows::Kind::Rgb, error);
    mapLevels = pictureRows ? of(map, ABitmapRows::Kind::Levels, error) : nullptr;
    return mapLevels != nullptr;
}

std::string AStreamedRows::errorOf(const vx_doz::RowSource& rows)
{
    const auto* streamed = dynamic_cast<const AStreamedRows*>(&rows);
    return streamed ? streamed->lastError() : std::string();
}
