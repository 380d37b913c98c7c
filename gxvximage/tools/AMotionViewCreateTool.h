// AMotionViewCreateTool: "Create Motion View...": the bitmaps selected in the active document
// become one 3D image whose frames they are, written to a new views package. A one-shot tool:
// everything happens when it is started, and it ends itself on every path.
//
// The selected bitmaps are duplicated and only the duplicates are worked on (brought to one
// pixel size, 24-bit colour and one kind of transparency), so a failure or a cancel at any
// point leaves the document and the selection exactly as they were. Only at the very end is the
// image put in place of the selection, as one undo step that also brings the selection back.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/tools/ATool.h"

#include <memory>

class AObList;
class ADocument;
class ASelection;
class AVXImage;

class AMotionViewCreateTool : public ATool {
public:
    // The print settings the tool offers each time; the user's answers are not kept here.
    struct Settings {
        // Kept and stored with the settings; the dialog is seeded with the first frame's
        // width instead, which is what the user's picture measures.
        double outputWidth = 20.0;  // inches
        double lensLpi = 15.0;
        double printerDpi = 600.0;
        int lensOrientation = 0;  // 0 vertical lenses, 1 horizontal
    };

    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52147;

    AMotionViewCreateTool();
    ~AMotionViewCreateTool() override;

    // The class name the host stores and creates the tool by.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }
    // The base's settings, then width, LPI, DPI and orientation. The package counter is not
    // stored. A damaged archive leaves the settings as they were.
    int arcaSerialize(AArchive& ar) override;
    // True when the active view's selection holds at least one object and nothing but objects
    // of class "ABitmap" or "ATransparentBitmap".
    int isValid() override;
    // Makes the 3D image. 1 when it was placed or the user cancelled the settings dialog, 0
    // when it failed (the user has been told, unless he cancelled a progress).
    int onToolStart() override;

    // Brings bitmaps (owned by the caller, entries may be replaced in place; a replaced entry
    // is deleted) to one pixel size, 24-bit RGB and either all or none transparent. Asks
    // before resizing. 1 on success, 0 on failure or cancel.
    int prepareFrameBitmaps(AObList& bitmaps);
    // True when the last prepareFrameBitmaps failed because the user stopped a progress.
    bool wasProgressCancelled() const { return m_progressCancelled; }

    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }
    // The number the next proposed view name ends in ("Package1", "Package2", ...).
    int getPackageCounter() const { return m_packageCounter; }

private:
    // "Motion View Settings" for the new image: its name and print. False when cancelled.
    bool askNameAndPrint(AVXImage& image, double firstWidth);
    // Puts image in the place of the selected bitmaps as one undo step, and selects it. False,
    // with the document and selection as they were, when that fails.
    bool replaceSelection(std::unique_ptr<AVXImage>& image, ASelection& selection, const AObList& selected,
                          ADocument* document);

    Settings m_settings;
    int m_packageCounter = 1;
    bool m_progressCancelled = false;
};
