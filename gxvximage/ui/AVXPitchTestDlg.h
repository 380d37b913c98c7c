// AVXPitchTestDlg: "Pitch Test Settings": where the pitch test TIFF goes, the printer it is made
// for, the series of LPI values (first value, increment, number of strips) and the strips' size
// in inches. The pitch test tool fills m_settings from its remembered settings, runs DoModal and
// takes them back after OK.
//
// The output TIFF DPI starts as the printer DPI; typing a printer DPI and leaving the field
// carries it over, while a TIFF DPI typed afterwards is kept.
#pragma once

#include "doz/pitchtest/PitchTestSettings.h"
#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

class AVXPitchTestDlg : public CDialog {
public:
    static constexpr UINT IDD = 10512;
    // The controls, in the order the dialog shows them.
    enum ControlId : int {
        kOutputFileEdit = 1081,
        kBrowseButton = 1001,
        kPrinterDpiEdit = 1080,
        kOutputDpiEdit = 1051,
        kFirstLpiEdit = 1092,
        kIncrementEdit = 1094,
        kStripsEdit = 1095,
        kStripWidthEdit = 1096,
        kStripHeightEdit = 1097,
        kMidlinesCheck = 1093,
        kRleCheck = 10988,
    };
    static constexpr const char* kFilter = "TIFF files (*.tif)|*.tif;*.tiff|All Files (*.*)|*.*||";

    explicit AVXPitchTestDlg(CWnd* parent = nullptr);

    // Enabled exactly while the file name is not empty, once the name has been edited or browsed.
    CButton m_okButton;
    vx_doz::PitchTestSettings m_settings;
    // The resolution written into this print's TIFF; the tool does not remember it.
    double m_outputTiffDpi = 0.0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void onBrowse();
    void onPrinterDpiLeft();
    void applyOkRule();

    bool m_printerDpiChanged = false;
};
