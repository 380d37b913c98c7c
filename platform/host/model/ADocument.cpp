#include "host/model/ADocument.h"

#include "fault/FileGate.h"
#include "fault/KillSwitch.h"
#include "fault/OrphanedTemporaries.h"

#include <atomic>
#include <unistd.h>

#include "host/core/AArchive.h"
#include "host/model/ADatabase.h"
#include "host/core/AFileStream.h"
#include "host/model/AModelClasses.h"
#include "host/model/ASolidBrush.h"
#include "host/core/AUnits.h"

#include <filesystem>
#include <system_error>

namespace {

// The first field of every document file; a file without it is not one of ours.
constexpr const char* kDocumentMagic = "GXDOC";
constexpr int32_t kDocumentFormat = 1;
// Pages a document may claim; more is taken as damage, not as a document to allocate for.
constexpr int32_t kMaxPages = 4096;

}  // namespace

ADocument::ADocument()
{
    registerModelClasses();
    m_databases.push_back(std::make_unique<ADatabase>());
    m_databases.back()->setOwnerDocument(this);
}

ADocument::~ADocument()
{
    // Undo operations refer to objects of the tree: they go first.
    m_undo.clear();
    m_databases.clear();
}

AObList ADocument::getDatabaseList() const
{
    AObList list;
    for (const auto& db : m_databases)
        list.AddTail(db.get());
    return list;
}

ADatabase* ADocument::getDatabase(int index) const
{
    if (index < 0 || index >= int(m_databases.size()))
        return nullptr;
    return m_databases[size_t(index)].get();
}

int ADocument::fail(const char* format, const char* detail)
{
    m_error.Format(format, detail ? detail : "");
    return 0;
}

int ADocument::saveToFile(const AFilePath& path, const std::function<std::string()>& whyNotReplace)
{
    const std::string target = path.getNativePath();
    // The temporary name is the process's own, so two programs saving one document never
    // write into one file; the last rename wins, and each rename puts a whole document.
    gxv_fault::removeOrphanedTemporaries(target, ".partial-");
    static std::atomic<unsigned> counter{0};
    const std::string partial =
        target + ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    auto opened = AFileStream::open(AFilePath(partial), AFileStream::Mode::Write);
    if (!opened)
        return fail("Cannot write %s", opened.reason().c_str());
    std::unique_ptr<AFileStream> stream = std::move(*opened);

    std::string error;
    bool written = false;
    {
        AArchive ar(*stream, AArchive::store);
        ar.setDocument(this);
        ar.TagStart();
        ar.Tag(1);
        ar << AString(kDocumentMagic);
        ar.Tag(2);
        ar << kDocumentFormat;
        ar.Tag(3);
        ar << int32_t(m_databases.size());
        for (const auto& db : m_databases)
            ar.arcaWriteObject(db.get());
        ar.Tag(4);
        ar << int32_t(m_unitType);
        ar.TagEnd();
        written = ar.close() == 1;
        m_skipped = ar.getSkippedObjects();
        if (!written)
            error = ar.lastError().str();
    }
    if (!stream->close() && written) {
        written = false;
        error = "the last bytes could not be written";
    }
    if (written && whyNotReplace) {
        error = whyNotReplace();
        written = error.empty();
    }
    std::error_code ec;
    if (!written) {
        gxv_fault::gatedRemove(partial, ec);
        return fail("Cannot write the document: %s", error.c_str());
    }
    gxv_fault::fileCallReached();
    gxv_fault::gatedRename(partial, target, ec);
    if (ec) {
        gxv_fault::gatedRemove(partial, ec);
        return fail("Cannot replace %s", target.c_str());
    }
    m_path = path;
    m_modified = false;
    return 1;
}

// The document's first tags: what it is, its format and how many pages follow. 0 when they
// say it cannot be read; a damaged stream is left for the caller to find in ar.
int ADocument::readHeader(AArchive& ar, const AFilePath& path, int32_t& pages)
{
    AString magic;
    int32_t format = 0;
    ar.Tag(1);
    ar >> magic;
    if (ar.good() && magic != kDocumentMagic)
        return fail("%s is not a document", path.c_str());
    ar.Tag(2);
    ar >> format;
    if (ar.good() && format != kDocumentFormat)
        return fail("%s was written in an unknown format", path.c_str());
    ar.Tag(3);
    ar >> pages;
    if (ar.good() && (pages < 1 || pages > kMaxPages))
        return fail("%s is damaged", path.c_str());
    return 1;
}

int ADocument::openFromFile(const AFilePath& path)
{
    auto opened = AFileStream::open(path, AFileStream::Mode::Read);
    if (!opened)
        return fail("Cannot open %s", opened.reason().c_str());
    std::unique_ptr<AFileStream> stream = std::move(*opened);

    // Restores the document's own path unless the open succeeds.
    struct PathDuringRead {
        AFilePath& path;
        AFilePath previous;
        bool keep = false;
        ~PathDuringRead()
        {
            if (!keep)
                path = previous;
        }
    } reading{m_path, m_path};
    m_path = path;

    AArchive ar(*stream, AArchive::load);
    ar.setDocument(this);
    int32_t pages = 0;
    ar.TagStart();
    if (!readHeader(ar, path, pages))
        return 0;

    std::vector<std::unique_ptr<ADatabase>> loaded;
    for (int32_t i = 0; i < pages && ar.good(); ++i) {
        std::unique_ptr<ARoot> object(ar.arcaReadObject());
        auto* db = dynamic_cast<ADatabase*>(object.get());
        if (!db)
            return fail("%s is damaged: a page could not be read", path.c_str());
        object.release();
        loaded.emplace_back(db);
    }
    // Documents written before the unit setting existed are in inches.
    int32_t unitType = AUnits::kInch;
    if (ar.good() && !ar.isAtTagEnd()) {
        ar.Tag(4);
        ar >> unitType;
    }
    ar.TagEnd();
    if (!ar.good())
        return fail("%s", AString::format("%s is damaged: %s", path.c_str(), ar.lastError().c_str()).c_str());

    m_undo.clear();
    m_databases = std::move(loaded);
    m_unitType = unitType >= 0 && unitType < AUnits::kUnitTypeCount ? unitType : AUnits::kInch;
    for (auto& db : m_databases)
        db->setOwnerDocument(this);
    reading.keep = true;
    m_skipped = ar.getSkippedObjects();
    m_modified = false;
    clearDirtyArea();
    return 1;
}

void ADocument::addDirtyArea(const AFRect& area)
{
    m_dirty = m_dirty.Union(area);
    ++m_dirtyReports;
}

void ADocument::clearDirtyArea()
{
    m_dirty = AFRect();
    m_dirtyReports = 0;
}

AColorItem* ADocument::addColor(const ARGBColor& color, int flags)
{
    for (const auto& item : m_colors)
        if (item->getColor() == color && item->getFlags() == flags)
            return item.get();
    m_colors.push_back(std::make_unique<AColorItem>(color, flags));
    return m_colors.back().get();
}

int ADocument::addBrush(const ASolidBrush* brush, int flags)
{
    if (!brush)
        return -1;
    const std::pair<ARGBColor, int> paint(brush->getColor(), flags);
    for (size_t i = 0; i < m_brushes.size(); ++i)
        if (m_brushes[i] == paint)
            return int(i);
    m_brushes.push_back(paint);
    return int(m_brushes.size()) - 1;
}
