/*
 * Sets up a persistent, regular tool whose one page works on m_proposal, the proposed view count
 * and name. arcaSerialize stores the base tool's data and then those two values under their own
 * tags.
 */
#include "tools/AVXCompositionEditTool.h"

#include "base/VxClassNames.h"

#include "tools/AVXCompositionPage.h"
#include "base/VxStringIds.h"

#include "host/core/AArchive.h"

#include <cstdint>
#include <new>

const AString AVXCompositionEditTool::m_ClassName(vxnames::kCompositionEditTool);

AVXCompositionEditTool::AVXCompositionEditTool()
{
    // The proposal gets its default name before the page is made with it.
    m_proposal.name = AString::loadString(vxres::kUntitled);
    setRegular(1);
    setDirtySelection(1);
    setPersistent(1);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconCompositeView);
    addPage(new AVXCompositionPage(this, m_proposal), 0);
}

AVXCompositionEditTool::~AVXCompositionEditTool() = default;

ARoot* AVXCompositionEditTool::stcreateInstance()
{
    return new (std::nothrow) AVXCompositionEditTool();
}

int AVXCompositionEditTool::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!ARubberTool::arcaSerialize(ar))
        return 0;
    // Read into copies: proposals read only in part from a damaged archive are not taken.
    int32_t views = m_proposal.views;
    AString name = m_proposal.name;
    ar.Tag(1);
    ar.exchange(views);
    ar.Tag(2);
    ar.exchange(name);
    ar.TagEnd();
    if (!ar.good())
        return 0;
    // Reached on saving as well; the proposal then simply gets back its own values.
    m_proposal.views = views;
    m_proposal.name = name;
    return 1;
}
