// AStreamedRows: a picture file's rows as the rendering library reads them, decoded while they
// are read (APictureRowStream): R, G, B, or the 16-bit levels of a depth map, whose grey is
// checked row by row as it comes, since the map is never held whole to be checked before.
#pragma once

#include "tools/ABitmapRows.h"

#include "host/formats/APictureRowStream.h"

#include "status/Expected.h"

#include <memory>
#include <vector>

class ABitmap;

class AStreamedRows : public vx_doz::RowSource {
public:
    using Rows = std::unique_ptr<vx_doz::RowSource>;
    // The rows of a bitmap: streamed from its file when it still takes its pixels from there
    // unread (APictureFilePixels), else read from its pixels.
    static gxv::Expected<Rows> of(const ABitmap& bitmap, ABitmapRows::Kind kind);

    // A picture's rows (R, G, B) and its depth map's (levels), as of() gives them.
    static gxv::Status ofPictureAndMap(const ABitmap& picture, const ABitmap& map, Rows& pictureRows,
                                       Rows& mapLevels);

    AStreamedRows(std::unique_ptr<APictureRowStream> stream, ABitmapRows::Kind kind);

    int width() const override { return m_stream->width(); }
    int height() const override { return m_stream->height(); }
    int bytesPerPixel() const override { return m_kind == ABitmapRows::Kind::Levels ? 2 : 3; }
    // A failure gives the file's reason, or says that a map is not grey.
    gxv::Status read(int y, uint8_t* out) override;

private:
    std::unique_ptr<APictureRowStream> m_stream;
    ABitmapRows::Kind m_kind;
    std::vector<uint8_t> m_row;
};
