// AVXCompositionCreateTool: "Create Composite View...": the 3D images selected in the active
// document become the views of a new composite view, which takes their place in one undo step
// (undo gives the images and their selection back). A one-shot tool: it does everything when
// started and ends itself on every path.
#pragma once

#include "host/tools/ATool.h"

class AVXCompositionCreateTool : public ATool {
public:
    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52160;

    AVXCompositionCreateTool();
    ~AVXCompositionCreateTool() override;

    // --- Class identity ---------------------------------------------------------------------
    static const AString m_ClassName;
    static const AString& stgetClassName() { return m_ClassName; }
    // A new tool, or null when it cannot be allocated.
    static ARoot* stcreateInstance();
    const AString& getClassName() const override { return m_ClassName; }
    unsigned getDisplayNameID() const override { return 0; }
    unsigned getDisplayIconID() const override { return 0; }
    ARoot* createInstance() const override { return stcreateInstance(); }
    int getVersion() const override { return kClassVersion; }

    // True when the active view's selection holds nothing but objects of class "AVXImage".
    int isValid() override;
    // Makes the composite view. 1 when it was made or there was nothing to do; 0 when it was
    // refused (more than one package with depth) or failed, after telling the user.
    int onToolStart() override;
};
