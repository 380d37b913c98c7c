// AVXOutputSettingsDlg: "Interlace Settings" of a 3D image: the printed width, the exact lens
// pitch, the printer resolution and the lens orientation, and optionally a TIFF file to write the
// interlaced result to at once, at a resolution of its own, and the printer's ICC profile with
// its rendering intent (no profile: an sRGB print; a CMYK profile makes a CMYK print). While the user types
// it shows the printed height (which follows the image's aspect ratio) and the memory the interlaced image
// takes at the printer resolution and at the TIFF resolution.
//
// The 3D image page fills the members (aspect ratio included) before DoModal and reads them after
// OK. The object may outlive one DoModal: the save-to-TIFF check keeps its last state.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

class AVXOutputSettingsDlg : public CDialog {
public:
    static constexpr UINT IDD = 10515;
    // The controls, in the order the dialog shows them.
    enum ControlId : int {
        kWidthLabel = 1061,
        kOutputWidthEdit = 1159,
        kHeightLabel = 1062,
        kOutputHeightEdit = 1160,
        kExactLpiLabel = 1063,
        kExactLpiEdit = 1003,
        kResolutionLabel = 1064,
        kResolutionEdit = 1080,
        kImageSizeLabel = 1065,
        kImageSizeEdit = 1017,
        kOrientationBox = 1066,
        kVerticalRadio = 1039,
        kHorizontalRadio = 1027,
        kSaveToTiffCheck = 1030,
        kTiffResolutionEdit = 1051,
        kTiffSizeLabel = 1067,
        kTiffSizeEdit = 1052,
        kTiffPathEdit = 1031,
        kBrowseButton = 1001,
        kProfileLabel = 1068,
        kProfilePathEdit = 1069,
        kProfileBrowseButton = 1070,
        kIntentLabel = 1071,
        kIntentCombo = 1072,
    };
    enum Orientation {
        kVertical = 0,
        kHorizontal = 1
    };
    // Above this many bytes the size shows as kOverLimitText.
    static constexpr double kSizeLimit = 4000000000.0;
    static constexpr const char* kOverLimitText = "> 4 GB";

    explicit AVXOutputSettingsDlg(CWnd* parent = nullptr);

    CEdit m_tiffSizeEdit;
    CButton m_browseButton;
    CEdit m_tiffPathEdit;
    CEdit m_tiffResolutionEdit;
    CButton m_okButton;
    double m_outputWidth = 0.0;  // inches
    double m_exactLpi = 0.0;
    std::string m_tiffPath;
    int m_saveToTiff = 0;
    int m_orientation = -1;            // kVertical or kHorizontal; -1 none chosen
    double m_tiffResolution = 0.0;     // dots per inch
    double m_printerResolution = 0.0;  // dots per inch
    double m_aspectRatio = 0.0;        // image height in pixels / width in pixels; set by the caller
    double m_marksInches = 0.0;    // alignment bars printed with the image, all together; set by the caller
    std::string m_printerProfile;  // ICC file the print is converted to; empty: sRGB
    int m_renderingIntent = 0;     // ColorTransform::Intent, the combo's index

    // The printed height for the current width.
    double outputHeight() const { return m_aspectRatio * m_outputWidth; }
    // The memory of the interlaced image (three bytes a pixel, half an inch of margin on each
    // side's length, plus the alignment bars' inches on the height) at resolution dpi, as a
    // size text, or "> 4 GB" above kSizeLimit.
    static std::string sizeText(double aspectRatio, double outputWidth, double dpi, double marksInches = 0.0);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void showHeight();
    void showSizes();
    void enableTiffControls();
    void applyOkRule();
    void onBrowse();
    void onBrowseProfile();

    bool m_printerResolutionChanged = false;
};
