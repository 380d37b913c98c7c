#include "host/tools/AMergeTool.h"
#include "host/tools/AHostClasses.h"

#include "host/core/AArchive.h"
#include "host/core/AClassRegistry.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/formats/AImportFilter.h"
#include "mfc/AfxMessageBox.h"
#include "mfc/CFileDialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

AMergeTool::FilePrompter& prompter()
{
    static AMergeTool::FilePrompter instance;
    return instance;
}

struct FilterSlot {
    std::string className;
    std::unique_ptr<AImportFilter> filter;
};

std::vector<FilterSlot>& filterCache()
{
    static std::vector<FilterSlot> cache;
    return cache;
}

// The import filters of the registry, in registration order, one instance each. Instances of
// classes no longer registered (their module went) are dropped before anything touches them.
std::vector<AImportFilter*> importFilters()
{
    // The host's own filters are there from the first look, so filter indices stay put.
    registerHostClasses();
    auto& cache = filterCache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (AClassRegistry::isRegistered(it->className.c_str())) {
            ++it;
            continue;
        }
        (void)it->filter.release();  // its code may be gone with its module: never call it
        it = cache.erase(it);
    }
    std::vector<AImportFilter*> filters;
    for (const AClassRegistry::Entry& entry : AClassRegistry::entries()) {
        if (entry.kind != kExportImportFilter)
            continue;
        auto found = std::find_if(cache.begin(), cache.end(),
                                  [&](const FilterSlot& slot) { return slot.className == entry.className; });
        if (found == cache.end()) {
            std::unique_ptr<ARoot> made(AClassRegistry::create(entry.className.c_str()));
            auto* filter = dynamic_cast<AImportFilter*>(made.get());
            if (!filter)
                continue;
            made.release();
            cache.push_back({entry.className, std::unique_ptr<AImportFilter>(filter)});
            found = cache.end() - 1;
        }
        filters.push_back(found->filter.get());
    }
    return filters;
}

}  // namespace

AMergeTool::AMergeTool() = default;
AMergeTool::~AMergeTool() = default;

const AString& AMergeTool::stgetClassName()
{
    static const AString name("AMergeTool");
    return name;
}

void AMergeTool::setKnownSize(int known, double width, double height)
{
    m_sizeKnown = known != 0;
    m_knownWidth = width;
    m_knownHeight = height;
}

AFile* AMergeTool::openFile(AFilePath& path, AImportFilter*& filter, int filterIndex)
{
    filter = GetFilterByNameAndIndex(path, filterIndex);
    if (!filter)
        return nullptr;
    return filter->openFile(path);
}

// Without a prompter of the host application's own, the user is asked through the standard
// open dialog (answered by the responder when there is no screen). It lists every import
// filter, then "All Files"; the filter chosen becomes the filter index.
static int askWithFileDialog(AFilePath& path, int& filterIndex, const char* title)
{
    int filters = 0;
    std::string filterText;
    for (; AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(AFilePath(), filters); ++filters) {
        AString description = filter->getDescription();
        description.Replace('\n', '|');
        filterText += description.str() + "|";
    }
    filterText += "All Files (*.*)|*.*||";
    CFileDialog dialog(TRUE, nullptr, path.getFileName().c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       filterText.c_str());
    // "All Files" comes up chosen: a file picked without choosing a filter is imported by
    // whichever filter its name calls for.
    dialog.m_ofn.nFilterIndex = DWORD(filters + 1);
    if (title && *title)
        dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return 0;
    path = AFilePath(dialog.GetPathName().c_str());
    const int chosen = int(dialog.m_ofn.nFilterIndex) - 1;
    filterIndex = chosen >= 0 && chosen < filters ? chosen : AMergeTool::kFilterByName;
    return 1;
}

int AMergeTool::promptForFile(AFilePath& path, const char* title)
{
    if (!prompter())
        prompter() = askWithFileDialog;
    int index = kFilterByName;
    if (prompter()(path, index, title ? title : "") != 1)
        return kPromptCancelled;
    return index;
}

void AMergeTool::setFilePrompter(FilePrompter p)
{
    prompter() = std::move(p);
}

AImportFilter* AMergeTool::GetFilterByNameAndIndex(const AFilePath& path, int index)
{
    std::vector<AImportFilter*> filters = importFilters();
    if (index >= 0)
        return index < int(filters.size()) ? filters[size_t(index)] : nullptr;
    AImportFilter* best = nullptr;
    AFilePath name = path;
    for (AImportFilter* filter : filters)
        if (filter->isFileSupported(name, 0) && (!best || filter->getPriority() > best->getPriority()))
            best = filter;
    return best;
}

void AMergeTool::releaseFilters()
{
    filterCache().clear();
}

int AMergeTool::onButtonDown(const AFPoint& where, unsigned flags)
{
    ATool::onButtonDown(where, flags);
    ADocView* view = ADocView::GetActiveView();
    ADocument* doc = view ? view->GetDocument() : nullptr;
    ADatabase* db = doc ? doc->getDatabase(0) : nullptr;
    if (!db) {
        notifyEnd();
        return 0;
    }
    AImportFilter* filter = nullptr;
    std::unique_ptr<AFile> file(openFile(m_path, filter, m_filterIndex));
    std::unique_ptr<AObject> object(file ? filter->importFile(file.get(), where, doc) : nullptr);
    file.reset();
    if (filter) {
        if (!object && !filter->lastError().IsEmpty())
            AfxMessageBox("Cannot place " + m_path.getFileName().str() + "\n" + filter->lastError().str(),
                          MB_ICONSTOP);
        filter->cleanup();
    }
    int placed = 0;
    if (object && preChangeObject(0, db)) {
        placed = db->insertObject(object.get());
        if (placed)
            object.release();
        postChangeObject(getToolName().c_str(), 0, 1);
    }
    notifyEnd();
    return placed;
}

int AMergeTool::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!ATool::arcaSerialize(ar))
        return 0;
    ar.Tag(1);
    ar.exchange(m_path);
    ar.Tag(2);
    ar.exchange(m_filterIndex);
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
