// AVXCompositionEditTool: the edit tool of composite views. It selects like the host's rubber
// band tool and carries the composite view page, where views are shown, hidden, given depths
// and flattened. It remembers what the user last asked a flatten for (the number of views and
// the package name), with its other settings.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/tools/ARubberTool.h"
#include "tools/AVXCompositionPage.h"

class AVXCompositionEditTool : public ARubberTool {
public:
    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52159;
    static constexpr int kDefaultFlattenViewCount = AVXFlattenProposal::kDefaultViewCount;

    // Adds its composite view page.
    AVXCompositionEditTool();
    ~AVXCompositionEditTool() override;

    // --- Class identity ---------------------------------------------------------------------
    // stcreateInstance: a new tool, or null when it cannot be allocated.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }

    // The base's settings, then the flatten proposals. A damaged archive leaves the proposals
    // as they were.
    int arcaSerialize(AArchive& ar) override;

    // What "Render Settings" proposes: the number of views (for a main package without depth)
    // and the package name. The page stores the user's answers back after a flatten.
    int getFlattenViewCount() const { return m_proposal.views; }
    const AString& getFlattenName() const { return m_proposal.name; }
    void setFlattenViewCount(int views) { m_proposal.views = views; }
    void setFlattenName(const char* name) { m_proposal.name = name; }

private:
    AVXFlattenProposal m_proposal;
};
