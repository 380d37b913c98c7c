/*
 * Gives an export filter's default behaviour: opening the target file, and narrowing a selection
 * or a document to the single object that the one-object export writes. Each narrowing overload
 * returns 0 when it finds nothing to write.
 */
#include "host/formats/AExportFilter.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/model/ASelection.h"

#include <memory>

AExportFilter::AExportFilter() = default;
AExportFilter::~AExportFilter() = default;

AFile* AExportFilter::openFile(AFilePath& path)
{
    auto file = std::make_unique<AFile>();
    unsigned flags = path.exists() ? AFile::kWrite : AFile::kCreate | AFile::kReadWrite;
    if (!file->Open(path, flags))
        return nullptr;
    // On a failed open the unique_ptr deletes the file; on success release hands it to the caller.
    return file.release();
}

int AExportFilter::exportFile(AFile* file, ASelection* selection)
{
    AObject* first = selection ? selection->getSelectedChild(0) : nullptr;
    return first ? exportFile(file, first) : 0;
}

int AExportFilter::exportFile(AFile* file, ADocument* document)
{
    ADatabase* db = document ? document->getDatabase(0) : nullptr;
    if (!db)
        return 0;
    AObList visible;
    db->getAllVisibleObjects(visible, nullptr, 1);
    auto* first = static_cast<AObject*>(visible.GetHead());
    return first ? exportFile(file, first) : 0;
}

AString AExportFilter::getFileExt() const
{
    // The patterns follow the first newline, so "Text\n*.txt;*.text" cuts to "*.txt" and gives
    // "txt".
    int newline = m_description.Find('\n');
    if (newline < 0)
        return {};
    AString pattern = m_description.Mid(newline + 1);
    int end = pattern.Find(';');
    if (end >= 0)
        pattern = pattern.Left(end);
    int dot = pattern.ReverseFind('.');
    return dot < 0 ? AString() : pattern.Mid(dot + 1);
}
