// APitchTestTool: "Pitch Test...": makes a pitch test print, a TIFF of test strips for a series of
// LPI values, from which the user reads the exact pitch of a lens sheet on a printer. The tool
// asks for the settings ("Pitch Test Settings"), remembers them as its persisted settings, has
// the lenticular library write the TIFF and offers to place it in the document, where the merge
// tool it derives from takes over.
#pragma once

#include "base/VxClassIdentity.h"
#include "doz/pitchtest/PitchTestSettings.h"
#include "host/core/AFilePath.h"
#include "host/tools/AMergeTool.h"

#include <string>

class AVXPitchTestDlg;

class APitchTestTool : public AMergeTool {
public:
    // What the tool remembers between uses (and across sessions, through arcaSerialize); the
    // output file starts as defaultOutputFile().
    using Settings = vx_doz::PitchTestSettings;

    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52148;
    static constexpr const char* kFailedMessage = "Failed to create pitch test image";
    static constexpr const char* kImportQuestion = "Do you want to import pitch test image?";

    APitchTestTool();
    ~APitchTestTool() override;

    // The class name the host stores and creates the tool by.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }
    // The base's settings, then the nine settings in the stored order (printerDpi seventh).
    int arcaSerialize(AArchive& ar) override;
    // Asks, writes the print, asks to import it. 1, or 0 when the written TIFF cannot be opened
    // for placement. The tool stays current only while the user places the print.
    int onToolStart() override;

    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }

    // "pitchtest.tif" in the user's home folder (the current folder when there is none): a
    // place that exists and can be written on this system, unlike a drive's root.
    static AFilePath defaultOutputFile();
    // The output file the dialog offers for the remembered one.
    static AFilePath offeredOutputFile(const AFilePath& remembered);

private:
    // Offers the remembered settings; on OK remembers the new ones. False when cancelled.
    bool askSettings(AVXPitchTestDlg& dlg);
    // Writes the print the dialog describes; its file's path in written. False, with the user
    // told unless he stopped it, when it was not written.
    bool writePrint(const AVXPitchTestDlg& dlg, std::string& written);
    // Hands the written file to the merge tool for the user to place.
    int placeWrittenFile(const std::string& written);

    Settings m_settings;
};
