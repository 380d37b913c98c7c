#include "ui/AVXPitchTestDlg.h"

#include "mfc/CFileDialog.h"

AVXPitchTestDlg::AVXPitchTestDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onCommand(1001, [this] { onBrowse(); });
    // Typing the name only looks at the name: the numbers are checked on OK, not on every
    // keystroke of the name.
    onEditChange(1081, [this] { applyOkRule(); });
    onEditChange(1080, [this] { m_printerDpiChanged = true; });
    onKillFocus(1080, [this] { onPrinterDpiLeft(); });
}

void AVXPitchTestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Text(pDX, 1081, m_outputFileName);
    DDX_Text(pDX, 1092, m_firstLpi);
    DDX_Text(pDX, 1095, m_numberOfStrips);
    DDX_Text(pDX, 1096, m_stripWidth);
    DDX_Text(pDX, 1097, m_stripHeight);
    DDX_Text(pDX, 1080, m_printerDpi);
    DDX_Check(pDX, 10988, m_rleCompress);
    DDX_Check(pDX, 1093, m_midLinesOnly);
    DDX_Text(pDX, 1094, m_lpiIncrement);
    DDX_Text(pDX, 1051, m_outputTiffDpi);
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
    GetDlgItemText(1081, name);
    m_okButton.EnableWindow(!name.empty());
}
