/*
 * Reads the orientation tag from an EXIF block through libexif, and maps a stored pixel's
 * coordinates to their place in the upright picture. fromExif answers upright whenever the block,
 * the tag or its format is missing or unusable. place is a plain switch on a value that the
 * constructor has already brought into 1 to 8.
 */
#include "host/formats/ABitmapOrientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace {

struct ExifDataReleaser {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

ABitmapOrientation ABitmapOrientation::fromExif(const uint8_t* data, size_t size)
{
    // The loader takes its size as unsigned, so a larger block could not be passed whole.
    if (!data || size == 0 || size > 0xffffffffu)
        return ABitmapOrientation(kUpright);
    // The releaser drops the library's reference on every return below.
    std::unique_ptr<ExifData, ExifDataReleaser> exif(exif_data_new());
    if (!exif)
        return ABitmapOrientation(kUpright);
    // Only the tag is wanted, as the file has it: the library's first two option bits (dropping
    // unknown tags, repairing the data to the standard's liking) are both turned off.
    for (unsigned bit : {1u, 2u})
        exif_data_unset_option(exif.get(), ExifDataOption(bit));
    exif_data_load_data(exif.get(), data, unsigned(size));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // Only a SHORT tag with data is trusted; a value outside 1 to 8 still becomes upright through
    // the constructor.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data)
        return ABitmapOrientation(kUpright);
    // The tag is read in the block's own byte order.
    const ExifByteOrder order = exif_data_get_byte_order(exif.get());
    return ABitmapOrientation(exif_get_short(entry->data, order));
}

void ABitmapOrientation::place(int x, int y, int width, int height, int& uprightX, int& uprightY) const
{
    // Example, orientation 6 in a 4 x 3 stored picture: stored (0, 0) lands at (2, 0), the top
    // right of the 3-wide upright picture.
    const int mirroredX = width - 1 - x;
    const int mirroredY = height - 1 - y;
    switch (m_value) {
    case 2:
        uprightX = mirroredX;
        uprightY = y;
        return;
    case 3:
        uprightX = mirroredX;
        uprightY = mirroredY;
        return;
    case 4:
        uprightX = x;
        uprightY = mirroredY;
        return;
    case 5:
        uprightX = y;
        uprightY = x;
        return;
    case 6:
        uprightX = mirroredY;
        uprightY = x;
        return;
    case 7:
        uprightX = mirroredY;
        uprightY = mirroredX;
        return;
    case 8:
        uprightX = y;
        uprightY = mirroredX;
        return;
    default:
        uprightX = x;
        uprightY = y;
        return;
    }
}
