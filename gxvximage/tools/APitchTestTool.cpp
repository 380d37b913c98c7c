#include "tools/APitchTestTool.h"

#include "base/VxClassNames.h"

#include "doz/pitchtest/PitchTestJob.h"
#include "fault/FileGate.h"
#include "host/core/AArchive.h"
#include "host/model/ADocView.h"
#include "host/core/AFile.h"
#include "host/formats/AImportFilter.h"
#include "host/progress/AProgressReporter.h"
#include "mfc/AfxMessageBox.h"
#include "package/AOutputGuard.h"
#include "ui/VxFailureBox.h"
#include "ui/AVXPitchTestDlg.h"
#include "base/VxStringIds.h"
#include "win/WinPath.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

const AString APitchTestTool::m_ClassName(vxnames::kPitchTestTool);

APitchTestTool::APitchTestTool()
{
    setPersistent(1);
    loadToolName(vxres::kPitchTest);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconPitchTest);
    m_settings.outputFile = defaultOutputFile().str();
}

APitchTestTool::~APitchTestTool() = default;

ARoot* APitchTestTool::stcreateInstance()
{
    return new (std::nothrow) APitchTestTool();
}

AFilePath APitchTestTool::defaultOutputFile()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return AFilePath("pitchtest.tif");
    return AFilePath(home) + "pitchtest.tif";
}

AFilePath APitchTestTool::offeredOutputFile(const AFilePath& remembered)
{
    // Where files may only be written inside one folder (gxhost serve's workspace), the print
    // is offered there, by its name in that folder; a remembered place outside is not shown.
    const gxv_fault::FileGate* gate = gxv_fault::FileGate::installed();
    if (!gate)
        return remembered;
    const auto name = gate->nameOf(remembered.str());
    return AFilePath(name && !name->empty() ? name->c_str() : "pitchtest.tif");
}

int APitchTestTool::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!ATool::arcaSerialize(ar))
        return 0;
    // Loaded into a copy: settings read only in part from a damaged archive are not taken. The
    // file is stored as a path, the two flags as 32-bit integers.
    Settings s = m_settings;
    AFilePath outputFile(s.outputFile);
    int32_t midLinesOnly = s.midLinesOnly;
    int32_t rleCompress = s.rleCompress;
    ar.Tag(1);
    ar.exchange(outputFile);
    ar.Tag(2);
    ar.exchange(s.firstLpi);
    ar.Tag(3);
    ar.exchange(s.lpiIncrement);
    ar.Tag(4);
    ar.exchange(s.stripCount);
    ar.Tag(5);
    ar.exchange(s.stripWidth);
    ar.Tag(6);
    ar.exchange(s.stripHeight);
    ar.Tag(7);
    ar.exchange(s.printerDpi);
    ar.Tag(8);
    ar.exchange(midLinesOnly);
    ar.Tag(9);
    ar.exchange(rleCompress);
    ar.TagEnd();
    if (!ar.good())
        return 0;
    if (ar.isLoading()) {
        s.outputFile = outputFile.str();
        s.midLinesOnly = midLinesOnly != 0;
        s.rleCompress = rleCompress != 0;
        m_settings = s;
    }
    return 1;
}

namespace {

// Where the settings dialog's file name is written on this machine; nothing when the name is
// one this system refuses (an unmapped drive, a network path, a character Windows refuses).
std::optional<std::string> nativeOutputPath(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    const auto native = WinPath::toNative(name.c_str());
    if (!native)
        return std::nullopt;
    return native->string();
}

}  // namespace

int APitchTestTool::onToolStart()
{
    AVXPitchTestDlg dlg;
    std::string written;
    if (!askSettings(dlg) || !writePrint(dlg, written) ||
        AfxMessageBox(kImportQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        notifyEnd();
        return 1;
    }
    return placeWrittenFile(written);
}

bool APitchTestTool::askSettings(AVXPitchTestDlg& dlg)
{
    dlg.m_settings = m_settings;
    dlg.m_settings.outputFile = offeredOutputFile(AFilePath(m_settings.outputFile)).str();
    dlg.m_outputTiffDpi = m_settings.printerDpi;
    if (dlg.DoModal() != IDOK)
        return false;
    // The TIFF DPI is for this print only; the printer DPI is what is offered next time.
    m_settings = dlg.m_settings;
    return true;
}

bool APitchTestTool::writePrint(const AVXPitchTestDlg& dlg, std::string& written)
{
    const std::optional<std::string> path = nativeOutputPath(dlg.m_settings.outputFile);
    vx_doz::PitchTestJob job;
    bool cancelled = false;
    vx_doz::VxStatus status = vx_doz::kVxFailed;
    // A print over a package's own file would leave a package that no longer loads.
    const std::string refused = path ? AOutputGuard::refuseFile(*path, {}) : std::string();
    if (!refused.empty()) {
        showFailure(kFailedMessage, refused, MB_ICONSTOP);
        return false;
    }
    if (path) {
        Settings print = dlg.m_settings;
        print.outputFile = *path;
        print.printerDpi = dlg.m_outputTiffDpi;
        job.SetSettings(std::move(print));
        AProgressReporter progress(1, 1, getToolName().c_str());
        job.SetProgress([&](int percent) {
            progress.setProgress(nullptr, percent);
            cancelled = progress.checkCancel();
            return !cancelled;
        });
        status = job.WritePitchTestToFile();
    }
    if (status == vx_doz::kVxOk) {
        written = *path;
        return true;
    }
    // The user who stopped the print knows it was not made.
    if (!cancelled)
        showFailure(kFailedMessage,
                    path
                        ? job.GetLastErrorText()
                        : "\"" + dlg.m_settings.outputFile + "\" is not a file name this system can write to",
                    MB_ICONSTOP);
    return false;
}

int APitchTestTool::placeWrittenFile(const std::string& written)
{
    // The merge tool places the file that was written, whatever form its name was typed in.
    AFilePath path(written);
    setFilePath(path);
    setFilterIndex(kFilterByName);
    AImportFilter* filter = nullptr;
    std::unique_ptr<AFile> file(openFile(path, filter, kFilterByName));
    if (!file)
        return 0;
    filter->cleanup();
    ADocView* view = ADocView::GetActiveView();
    ADocument* document = view ? view->GetDocument() : nullptr;
    const AFRect box = filter->getBoundingBox(file.get(), document);
    setKnownSize(1, box.right - box.left, box.bottom - box.top);
    file.reset();
    if (box.IsRectEmpty()) {
        notifyEnd();
        return 1;
    }

    // There is no pointer on this platform: the view's top-left corner stands for where the
    // cursor would be.
    m_LastMouseLoc = view ? view->getScreenInfo().screenToDrawing(AFPoint(0.0, 0.0)) : AFPoint(0.0, 0.0);
    setHasHandles(1);
    return 1;
}
