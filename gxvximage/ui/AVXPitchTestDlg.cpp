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
    DDX_Text(pDX, kOutputFileEdit, m_outputFileName);
    DDX_Text(pDX, kFirstLpiEdit, m_firstLpi);
    DDX_Text(pDX, kStripsEdit, m_numberOfStrips);
    DDX_Text(pDX, kStripWidthEdit, m_stripWidth);
    DDX_Text(pDX, kStripHeightEdit, m_stripHeight);
    DDX_Text(pDX, kPrinterDpiEdit, m_printerDpi);
    DDX_Check(pDX, kRleCheck, m_rleCompress);
    DDX_Check(pDX, kMidlinesCheck, m_midLinesOnly);
    DDX_Text(pDX, kIncrementEdit, m_lpiIncrement);
    DDX_Text(pDX, kOutputDpiEdit, m_outputTiffDpi);
}

void AVXPitchTestDlg::onBrowse()
{
    if (!UpdateData(TRUE))
        return;
    CFileDialog picker(FALSE, "tif", m_outputFileName.c_str(), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                       kFilter, this);
    if (picker.DoModal() != IDOK)
        return;
    m_outputFileName = picker.GetPathName();
    UpdateData(FALSE);
    applyOkRule();
}

void AVXPitchTestDlg::onPrinterDpiLeft()
{
    // Only after typing there: a pass through the field keeps a TIFF DPI typed by the user. A
    // refused entry keeps the mark, so the copy happens once the entry is put right.
    if (!m_printerDpiChanged || !UpdateData(TRUE))
        return;
    m_outputTiffDpi = m_printerDpi;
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
