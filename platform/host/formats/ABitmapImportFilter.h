// ABitmapImportFilter: the host's import of outside pictures (PNG, JPEG, TIFF) as bitmaps, so
// that placing a picture file (the merge tool, the import command) works like placing any other
// file. The picture is read by readBitmapFile: upright, in sRGB, at the resolution it records.
#pragma once

#include "host/formats/AImportFilter.h"

class ABitmapImportFilter : public AImportFilter {
public:
    ABitmapImportFilter();
    ~ABitmapImportFilter() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance();
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    // The picture as a bitmap named after the file, its top-left corner at point; null with
    // the reader's reason in lastError().
    AObject* importFile(AFile* file, const AFPoint& point, ADocument* document) override;
};
