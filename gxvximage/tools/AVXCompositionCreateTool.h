// AVXCompositionCreateTool: "Create Composite View...": the 3D images selected in the active
// document become the views of a new composite view, which takes their place in one undo step
// (undo gives the images and their selection back). A one-shot tool: it does everything when
// started and ends itself on every path.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/tools/ATool.h"

class ADatabase;
class ADocument;
class AObList;
class ASelection;

class AVXCompositionCreateTool : public ATool {
public:
    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52160;

    AVXCompositionCreateTool();
    ~AVXCompositionCreateTool() override;

    // --- Class identity ---------------------------------------------------------------------
    // stcreateInstance: a new tool, or null when it cannot be allocated.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }

    // True when the active view's selection holds nothing but objects of class "AVXImage".
    int isValid() override;
    // Makes the composite view. 1 when it was made or there was nothing to do; 0 when it was
    // refused (more than one package with depth) or failed, after telling the user.
    int onToolStart() override;

private:
    // The selected 3D images made one composite view; the tool's result.
    int makeComposition();
    // images taken out of db into a new composite view in their place, selected, as one undo
    // step; 0 with everything as it was when that cannot be done.
    int groupImages(AObList& images, ADatabase& db, ADocument& document, ASelection& selection);
};
