/*
 * Imports an outside picture file as a bitmap object. It reads the file with readBitmapFile, names
 * the bitmap after the file, moves it so its top-left corner sits at the given point, and hands it
 * to the caller. A failure leaves the reader's reason as the last error and returns null.
 */
#include "host/formats/ABitmapImportFilter.h"

#include "host/core/AFile.h"
#include "host/formats/ABitmapFileReader.h"
#include "host/model/ABitmap.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>

ABitmapImportFilter::ABitmapImportFilter()
{
    setDescription("Pictures (*.png;*.jpg;*.jpeg;*.tif;*.tiff)\n*.png;*.jpg;*.jpeg;*.tif;*.tiff");
}

ABitmapImportFilter::~ABitmapImportFilter() = default;

const AString& ABitmapImportFilter::stgetClassName()
{
    static const AString name("ABitmapImportFilter");
    return name;
}

ARoot* ABitmapImportFilter::stcreateInstance()
{
    return new (std::nothrow) ABitmapImportFilter();
}

AObject* ABitmapImportFilter::importFile(AFile* file, const AFPoint& point, ADocument*)
{
    // The error is cleared first so that a success does not show an earlier failure.
    setLastError("");
    if (!file) {
        setLastError("no file to import");
        return nullptr;
    }
    auto read = readBitmapFile(file->GetFilePath());
    if (!read) {
        setLastError(read.reason().c_str());
        return nullptr;
    }
    std::unique_ptr<ABitmap> bitmap = std::move(*read);
    // The name is the file's stem: "views/left.png" gives "left".
    bitmap->setName(std::filesystem::path(file->GetFilePath().str()).stem().string().c_str());
    const AFRect box = bitmap->getBoundingBox();
    // For example, a box at (10, 20) and a point at (100, 50) move the bitmap by (90, 30).
    bitmap->move(point.x - box.left, point.y - box.top);
    // Ownership passes to the caller.
    return bitmap.release();
}
