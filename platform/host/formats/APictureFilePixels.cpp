#include "host/formats/APictureFilePixels.h"

#include "host/model/ABitmap.h"
#include "pxrl/HTOBitmap.h"

#include <filesystem>

ABitmap* APictureFilePixels::makeBitmap(const std::string& path, bool keepsGreyLevels, std::string& why)
{
    std::unique_ptr<APictureRowStream> rows = APictureRowStream::open(path, keepsGreyLevels, why);
    if (!rows)
        return nullptr;
    const int width = rows->width(), height = rows->height(), bits = rows->bytesPerPixel() * 8;
    const double dpiX = rows->dpiX(), dpiY = rows->dpiY();
    std::shared_ptr<APictureFilePixels> source(
        new APictureFilePixels(path, keepsGreyLevels, std::move(rows)));
    auto bitmap = std::make_unique<ABitmap>();
    if (!bitmap->setPixelSource(source, width, height, dpiX, dpiY, bits, bits == 16 ? BI_GREY : BI_COLOR)) {
        why = path + ": the picture's size or layout is refused";
        return nullptr;
    }
    bitmap->setName(std::filesystem::path(path).stem().string().c_str());
    return bitmap.release();
}

APictureFilePixels* APictureFilePixels::streamableOf(const ABitmap& bitmap)
{
    if (bitmap.arePixelsLoaded() || !bitmap.hasPixelSource())
        return nullptr;
    return dynamic_cast<APictureFilePixels*>(bitmap.getPixelSource().get());
}

std::unique_ptr<HTOBitmap> APictureFilePixels::makeRaster(std::string& why)
{
    m_first.reset();
    ABitmapReadLimits limits;
    limits.keepsGreyLevels = m_keepsGreyLevels;
    std::unique_ptr<ABitmap> read(ABitmapFileReader::read(AFilePath(m_path.c_str()), why, limits));
    HTOBitmap* raster = read ? read->getHTOBitmap() : nullptr;
    if (!raster)
        return nullptr;
    read->setHTOBitmap(nullptr);
    return std::unique_ptr<HTOBitmap>(raster);
}

std::unique_ptr<APictureRowStream> APictureFilePixels::openRows(std::string& why)
{
    if (m_first)
        return std::move(m_first);
    return APictureRowStream::open(m_path, m_keepsGreyLevels, why);
}
