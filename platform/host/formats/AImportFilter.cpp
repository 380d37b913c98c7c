/*
 * Base behaviour shared by import filters: matching a file name against the patterns after the
 * description's line feed, opening the file for reading, and deriving the size text and bounding
 * box. Here importFile gives no object, so getBoundingBox gives an empty box unless a subclass
 * imports something.
 */
#include "host/formats/AImportFilter.h"

#include "host/core/AFile.h"
#include "host/model/AObject.h"
#include "host/core/AUnits.h"

#include <fnmatch.h>
#include <memory>

AImportFilter::AImportFilter() = default;
AImportFilter::~AImportFilter() = default;

int AImportFilter::isFileSupported(AFilePath& path, int flags)
{
    // With no line feed there are no patterns, and no file matches.
    int newline = m_description.Find('\n');
    if (newline < 0)
        return 0;
    AString name = path.getFileName();
    name.MakeLower();
    AString patterns = m_description.Mid(newline + 1);
    patterns.MakeLower();
    int start = 0;
    // The loop runs up to the length itself, so the piece after the last ';' is tried. For
    // example, "*.png;*.tif" and the name "a.PNG", lowered to "a.png", match on the first piece.
    // An empty piece, such as one after a trailing ';', is skipped.
    while (start <= patterns.GetLength()) {
        int end = patterns.Find(';', start);
        if (end < 0)
            end = patterns.GetLength();
        AString pattern = patterns.Mid(start, end - start);
        pattern.Trim();
        if (!pattern.IsEmpty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return 1;
        start = end + 1;
    }
    return 0;
}

AFile* AImportFilter::openFile(AFilePath& path)
{
    auto file = std::make_unique<AFile>();
    if (!file->Open(path, AFile::kRead))
        return nullptr;
    return file.release();
}

AObject* AImportFilter::importFile(AFile* file, const AFPoint& point, ADocument* document)
{
    return nullptr;
}

AString AImportFilter::getFileSizeText(AFile* file)
{
    return AUnits::byteToStr(file ? file->GetLength() : 0);
}

AFRect AImportFilter::getBoundingBox(AFile* file, ADocument* document)
{
    std::unique_ptr<AObject> object(importFile(file, AFPoint(0, 0), document));
    return object ? object->getBoundingBox() : AFRect();
}
