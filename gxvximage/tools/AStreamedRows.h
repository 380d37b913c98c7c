// AStreamedRows: a picture file's rows as the rendering library reads them, decoded while they
// are read (APictureRowStream): R, G, B, or the 16-bit levels of a depth map, whose grey is
// checked row by row as it comes, since the map is never held whole to be checked before.
#pragma once

#include "tools/ABitmapRows.h"

#include "host/formats/APictureRowStream.h"

#include <memory>
#include <string>
#include <vector>

class ABitmap;

class AStreamedRows : public vx_doz::RowSource {
public:
    // The rows of a bitmap: streamed from its file when it still takes its pixels from there
    // unread (APictureFilePixels), else read from its pixels. Null with the reason.
    static std::unique_ptr<vx_doz::RowSource> of(const ABitmap& bitmap, ABitmapRows::Kind kind,
                                                 std::string& error);

    // A picture's rows (R, G, B) and its depth map's (levels), as of() gives them; false with
    // the reason.
    static bool ofPictureAndMap(const ABitmap& picture, const ABitmap& map,
                                std::unique_ptr<vx_doz::RowSource>& pictureRows,
                                std::unique_ptr<vx_doz::RowSource>& mapLevels, std::string& error);
    // Why rows streamed from a file could not be read; empty for rows read from pixels.
    static std::string errorOf(const vx_doz::RowSource& rows);

    AStreamedRows(std::unique_ptr<APictureRowStream> stream, ABitmapRows::Kind kind);

    int width() const override { return m_stream->width(); }
    int height() const override { return m_stream->height(); }
    int bytesPerPixel() const override { return m_kind == ABitmapRows::Kind::Levels ? 2 : 3; }
    vx_doz::VxStatus readRow(int y, uint8_t* out) override;

    // Why a row could not be read: the file's reason, or a map that is not grey.
    const std::string& lastError() const { return m_error; }

private:
    std::unique_ptr<APictureRowStream> m_stream;
    ABitmapRows::Kind m_kind;
    std::vector<uint8_t> m_row;
    std::string m_error;
};
