/*
 * Builds bitmaps whose pixels stay in the picture file. makeBitmap opens a row stream only to
 * learn the size and resolution, keeps that stream for the first openRows, and gives the bitmap
 * this object as its pixel source. makeRaster decodes the whole file when the bitmap needs its
 * pixels as a raster.
 */
#include "host/formats/APictureFilePixels.h"

#include "host/model/ABitmap.h"
#include "pxrl/HTOBitmap.h"

#include <filesystem>

gxv::Expected<std::unique_ptr<ABitmap>> APictureFilePixels::makeBitmap(const std::string& path,
                                                                       bool keepsGreyLevels)
{
    auto opened = APictureRowStream::open(path, keepsGreyLevels);
    if (!opened)
        return opened.status();
    std::unique_ptr<APictureRowStream> rows = std::move(*opened);
    const int width = rows->width(), height = rows->height(), bits = rows->bytesPerPixel() * 8;
    const double dpiX = rows->dpiX(), dpiY = rows->dpiY();
    // new is used because the constructor is private.
    std::shared_ptr<APictureFilePixels> source(
        new APictureFilePixels(path, keepsGreyLevels, std::move(rows)));
    auto bitmap = std::make_unique<ABitmap>();
    // 16 bits a pixel mean grey levels; anything else is colour. A failure here leaves the bitmap
    // to be dropped with its source.
    if (!bitmap->setPixelSource(source, width, height, dpiX, dpiY, bits, bits == 16 ? BI_GREY : BI_COLOR))
        return gxv::Status::failure(path + ": the picture's size or layout is refused");
    bitmap->setName(std::filesystem::path(path).stem().string().c_str());
    return bitmap;
}

APictureFilePixels* APictureFilePixels::streamableOf(const ABitmap& bitmap)
{
    if (bitmap.arePixelsLoaded() || !bitmap.hasPixelSource())
        return nullptr;
    return dynamic_cast<APictureFilePixels*>(bitmap.getPixelSource().get());
}

gxv::Expected<std::unique_ptr<HTOBitmap>> APictureFilePixels::makeRaster()
{
    // Releasing the kept stream stops its decoding thread before the file is read again as a
    // whole.
    m_first.reset();
    ABitmapReadLimits limits;
    limits.keepsGreyLevels = m_keepsGreyLevels;
    auto read = ABitmapFileReader::read(AFilePath(m_path.c_str()), limits);
    if (!read)
        return read.status();
    // The raster is taken off the read bitmap before that bitmap is destroyed, so it is not
    // deleted with it; the returned pointer owns it.
    HTOBitmap* raster = *read ? (*read)->getHTOBitmap() : nullptr;
    if (!raster)
        return gxv::Status::failure(m_path + ": the picture could not be read");
    (*read)->setHTOBitmap(nullptr);
    return std::unique_ptr<HTOBitmap>(raster);
}

gxv::Expected<std::unique_ptr<APictureRowStream>> APictureFilePixels::openRows()
{
    // The first call gives the stream that told the size; each later one decodes the file again
    // from its top.
    if (m_first)
        return std::move(m_first);
    return APictureRowStream::open(m_path, m_keepsGreyLevels);
}
