/*
 * Sets up the 3D image edit tool and its page and keeps its target in step with the selection. The
 * target is the single selected object when it is a 3D image, and it is looked up again at tool
 * start and on each selection change, each time followed by a page refresh. Timer 0 drives the
 * preview, which steps the target's current frame, with an interval derived from m_previewRate.
 */
#include "tools/AVXImageEditTool.h"

#include "base/VxClassNames.h"

#include "image/AVXImage.h"
#include "tools/AVXImagePage.h"
#include "base/VxStringIds.h"

#include "host/model/ADocView.h"
#include "host/model/ASelection.h"

#include <cmath>
#include <new>

const AString AVXImageEditTool::m_ClassName(vxnames::kImageEditTool);

AVXImageEditTool::AVXImageEditTool()
{
    setRegular(1);
    setDirtySelection(1);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconViewPackage);
    // The tool is passed twice, once as the page's owning tool and once as the frame actions the
    // page's buttons call.
    addPage(new AVXImagePage(this, this), 0);
}

AVXImageEditTool::~AVXImageEditTool() = default;

ARoot* AVXImageEditTool::stcreateInstance()
{
    return new (std::nothrow) AVXImageEditTool();
}

void AVXImageEditTool::findTarget()
{
    // Cleared first, so no active view or any selection other than exactly one object leaves no
    // target; two selected objects give null.
    m_target = nullptr;
    ADocView* view = ADocView::GetActiveView();
    if (!view)
        return;
    AObList selected;
    if (view->getSelection()->getSelectedChildren(selected) == 1)
        m_target = dynamic_cast<AVXImage*>(selected.GetHead());
}

void AVXImageEditTool::refreshPage()
{
    if (APropertyPage* page = getPage(0))
        page->updatePageFromTool();
}

int AVXImageEditTool::onToolStart()
{
    findTarget();
    refreshPage();
    return 1;
}

void AVXImageEditTool::onSelectionChange()
{
    findTarget();
    refreshPage();
}

int AVXImageEditTool::onToolEnd()
{
    m_target = nullptr;
    return 1;
}

int AVXImageEditTool::onButtonDown(const AFPoint& where, unsigned flags)
{
    return ARubberTool::onButtonDown(where, flags);
}

int AVXImageEditTool::onTimer(int timerId)
{
    // After onToolEnd there is no target, so a tick still arriving does nothing and skips the base
    // handler.
    if (!m_target || m_target->getNumberOfFrames() <= 0)
        return 1;
    const int next = m_target->getCurrentFrame() + 1;
    // Wraps around: with 4 frames and current frame 3, the next is 0.
    m_target->setCurrentFrame(next < m_target->getNumberOfFrames() ? next : 0);
    refreshPage();
    redrawSelection(1);
    return ATool::onTimer(timerId);
}

unsigned AVXImageEditTool::previewInterval() const
{
    // Truncated to whole milliseconds: the default 5 frames a second gives 200, and 3 gives 333.
    return unsigned(1000.0 / m_previewRate);
}

int AVXImageEditTool::startPreview()
{
    return setTimer(previewInterval(), 0);
}

int AVXImageEditTool::stopPreview()
{
    return killTimer(0);
}

int AVXImageEditTool::setPreviewRate(double rate)
{
    // A rate the timer cannot run at (none, negative, or faster than a millisecond) is ignored.
    if (!std::isfinite(rate) || !(rate > 0.0) || rate > 1000.0)
        return 0;
    m_previewRate = rate;
    // Only a running preview is restarted at the new rate; a stopped one stays stopped.
    if (isTimerRunning(0)) {
        killTimer(0);
        setTimer(previewInterval(), 0);
    }
    return 1;
}
