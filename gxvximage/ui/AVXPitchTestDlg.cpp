#include "ui/AVXPitchTestDlg.h"

#include "mfc/CFileDialog.h"

AVXPitchTestDlg::AVXPitchTestDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onCommand(kBrowseButton, [this] { onBrowse(); });
    // Typing the name only looks at the name: the numbers are checked on OK, not on every
    // keystroke of the name.
    onEditChange(kOutputFileEdit, [this] { applyOkRule(); });
    onEditChange(kPrinterDpiEdit, [this] { m_printerDpiChanged = true; });
    onKillFocus(kPrinterDpiEdit, [this] { onPrinterDpiLeft(); });
}

void AVXPitchTestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    vx_doz::PitchTestSettings& s = m_settings;
    DDX_Text(pDX, kOutputFileEdit, s.outputFile);
    DDX_Text(pDX, kFirstLpiEdit, s.firstLpi);
    DDX_Text(pDX, kStripsEdit, s.stripCount);
    DDX_Text(pDX, kStripWidthEdit, s.stripWidth);
    DDX_Text(pDX, kStripHeightEdit, s.stripHeight);
    DDX_Text(pDX, kPrinterDpiEdit, s.printerDpi);
    int rleCompress = s.rleCompress;
    int midLinesOnly = s.midLinesOnly;
    DDX_Check(pDX, kRleCheck, rleCompress);
    DDX_Check(pDX, kMidlinesCheck, midLinesOnly);
    s.rleCompress = rleCompress != 0;
    s.midLinesOnly = midLinesOnly != 0;
    DDX_Text(pDX, kIncrementEdit, s.lpiIncrement);
    DDX_Text(pDX, kOutputDpiEdit, m_outputTiffDpi);
}

void AVXPitchTestDlg::onBrowse()
{
    if (!UpdateData(TRUE))
        return;
    CFileDialog picker(FALSE, "tif", m_settings.outputFile.c_str(), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       kFilter, this);
    if (picker.DoModal() != IDOK)
        return;
    m_settings.outputFile = picker.GetPathName();
    UpdateData(FALSE);
    applyOkRule();
}

void AVXPitchTestDlg::onPrinterDpiLeft()
{
    // Only after typing there: a pass through the field keeps a TIFF DPI typed by the user. A
    // refused entry keeps the mark, so the copy happens once the entry is put right.
    if (!m_printerDpiChanged || !UpdateData(TRUE))
        return;
    m_outputTiffDpi = m_settings.printerDpi;
    UpdateData(FALSE);
    m_printerDpiChanged = false;
}

// Looks at the control itself, so that a field refused while reading the others cannot leave OK
// following a stale name.
void AVXPitchTestDlg::applyOkRule()
{
    std::string name;
    GetDlgItemText(kOutputFileEdit, name);
    m_okButton.EnableWindow(!name.empty());
}
