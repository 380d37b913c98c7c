#include "ui/AVXOutputSettingsDlg.h"

#include "host/core/AString.h"
#include "host/core/AUnits.h"
#include "mfc/CFileDialog.h"
#include "base/VxStringIds.h"
#include "ui/VxInches.h"

#include <cstdint>
#include <cstdio>

AVXOutputSettingsDlg::AVXOutputSettingsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onEditChange(kOutputWidthEdit, [this] {
        if (!UpdateData(TRUE))
            return;
        showHeight();
        showSizes();
    });
    onEditChange(kResolutionEdit, [this] {
        m_printerResolutionChanged = true;
        if (UpdateData(TRUE))
            showSizes();
    });
    onKillFocus(kResolutionEdit, [this] {
        // Leaving the printer resolution after typing there carries it over to the TIFF; a TIFF
        // resolution typed after that, or a pass through the field without typing, is kept.
        if (!m_printerResolutionChanged || !UpdateData(TRUE))
            return;
        m_tiffResolution = m_printerResolution;
        UpdateData(FALSE);
        showSizes();
        m_printerResolutionChanged = false;
    });
    onEditChange(kTiffResolutionEdit, [this] {
        if (UpdateData(TRUE))
            showSizes();
    });
    onCommand(kSaveToTiffCheck, [this] {
        UpdateData(TRUE);
        enableTiffControls();
        applyOkRule();
    });
    // Typing the path only looks at the path: the numbers are checked on OK, not on every
    // keystroke of a file name.
    onEditChange(kTiffPathEdit, [this] { applyOkRule(); });
    onCommand(kBrowseButton, [this] { onBrowse(); });
    onCommand(kProfileBrowseButton, [this] { onBrowseProfile(); });
}

std::string AVXOutputSettingsDlg::sizeText(double aspectRatio, double outputWidth, double dpi,
                                           double marksInches)
{
    const double bytes =
        (aspectRatio * outputWidth + 0.5 + marksInches) * (outputWidth + 0.5) * dpi * dpi * 3.0;
    // Also refuses NaN, which compares false.
    if (!(bytes <= kSizeLimit))
        return kOverLimitText;
    // A negative size (a negative width typed) shows as none.
    return AUnits::byteToStr(bytes > 0 ? static_cast<uint32_t>(bytes) : 0).str();
}

BOOL AVXOutputSettingsDlg::OnInitDialog()
{
    // The intents are listed before the framework start, which selects the one in use.
    if (auto* intents = static_cast<CComboBox*>(GetDlgItem(kIntentCombo))) {
        intents->ResetContent();
        for (unsigned text : {vxres::kIntentPerceptual, vxres::kIntentRelative, vxres::kIntentSaturation,
                              vxres::kIntentAbsolute})
            intents->AddString(AString::loadString(text).c_str());
    }
    CDialog::OnInitDialog();
    showHeight();
    showSizes();
    enableTiffControls();
    applyOkRule();
    CenterWindow();
    return TRUE;
}

void AVXOutputSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kTiffSizeEdit, m_tiffSizeEdit);
    DDX_Control(pDX, kBrowseButton, m_browseButton);
    DDX_Control(pDX, kTiffPathEdit, m_tiffPathEdit);
    DDX_Control(pDX, kTiffResolutionEdit, m_tiffResolutionEdit);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Text(pDX, kOutputWidthEdit, m_outputWidth);
    DDX_Text(pDX, kExactLpiEdit, m_exactLpi);
    DDX_Text(pDX, kTiffPathEdit, m_tiffPath);
    DDX_Check(pDX, kSaveToTiffCheck, m_saveToTiff);
    DDX_Radio(pDX, kVerticalRadio, m_orientation);
    DDX_Text(pDX, kTiffResolutionEdit, m_tiffResolution);
    DDX_Text(pDX, kResolutionEdit, m_printerResolution);
    DDX_Text(pDX, kProfilePathEdit, m_printerProfile);
    DDX_CBIndex(pDX, kIntentCombo, m_renderingIntent);
}

void AVXOutputSettingsDlg::showHeight()
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", inchesAsShown(outputHeight()));
    SetDlgItemText(kOutputHeightEdit, text);
}

void AVXOutputSettingsDlg::showSizes()
{
    SetDlgItemText(kImageSizeEdit,
                   sizeText(m_aspectRatio, m_outputWidth, m_printerResolution, m_marksInches).c_str());
    SetDlgItemText(kTiffSizeEdit,
                   sizeText(m_aspectRatio, m_outputWidth, m_tiffResolution, m_marksInches).c_str());
}

// The enabling rules look at the controls themselves, so that a field refused while reading
// the others cannot leave them following a stale member.
void AVXOutputSettingsDlg::enableTiffControls()
{
    const bool save = IsDlgButtonChecked(kSaveToTiffCheck) == BST_CHECKED;
    m_tiffResolutionEdit.EnableWindow(save);
    m_tiffSizeEdit.EnableWindow(save);
    m_tiffPathEdit.EnableWindow(save);
    m_browseButton.EnableWindow(save);
}

void AVXOutputSettingsDlg::applyOkRule()
{
    std::string path;
    GetDlgItemText(kTiffPathEdit, path);
    m_okButton.EnableWindow(!(IsDlgButtonChecked(kSaveToTiffCheck) == BST_CHECKED && path.empty()));
}

void AVXOutputSettingsDlg::onBrowse()
{
    if (!UpdateData(TRUE))
        return;
    const AString filter = AString::loadString(vxres::kTiffFilesFilter);
    CFileDialog picker(FALSE, "tif", m_tiffPath.c_str(), OFN_OVERWRITEPROMPT, filter.c_str(), this);
    if (picker.DoModal() != IDOK)
        return;
    m_tiffPath = picker.GetPathName();
    UpdateData(FALSE);
    applyOkRule();
}

void AVXOutputSettingsDlg::onBrowseProfile()
{
    if (!UpdateData(TRUE))
        return;
    const AString filter = AString::loadString(vxres::kIccProfilesFilter);
    CFileDialog picker(TRUE, "icc", m_printerProfile.c_str(), OFN_FILEMUSTEXIST, filter.c_str(), this);
    if (picker.DoModal() != IDOK)
        return;
    m_printerProfile = picker.GetPathName();
    UpdateData(FALSE);
}
