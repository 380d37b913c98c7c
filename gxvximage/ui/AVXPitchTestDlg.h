// AVXPitchTestDlg: "Pitch Test Settings": where the pitch test TIFF goes, the printer it is made
// for, the series of LPI values (first value, increment, number of strips) and the strips' size
// in inches. The pitch test tool fills the members from its remembered settings, runs DoModal and
// takes the values back after OK.
//
// The output TIFF DPI starts as the printer DPI; typing a printer DPI and leaving the field
// carries it over, while a TIFF DPI typed afterwards is kept.
#pragma once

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
    std::string m_outputFileName;
    double m_firstLpi = 0.0;
    int m_numberOfStrips = 0;
    double m_stripWidth = 0.0;   // inches
    double m_stripHeight = 0.0;  // inches
    double m_printerDpi = 0.0;
    int m_rleCompress = 0;
    int m_midLinesOnly = 0;
    double m_lpiIncrement = 0.0;
    double m_outputTiffDpi = 0.0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void onBrowse();
    void onPrinterDpiLeft();
    void applyOkRule();

    bool m_printerDpiChanged = false;
};
