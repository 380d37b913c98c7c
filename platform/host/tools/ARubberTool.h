// ARubberTool: a tool that works with a rubber band: pressing the button starts a rectangle,
// moving stretches it, releasing ends it. The base selects what the band encloses in the
// active view (or, for a click without drag, the top object under the cursor).
#pragma once

#include "host/tools/ATool.h"

class ARubberTool : public ATool {
public:
    ARubberTool();
    ~ARubberTool() override;

    int onButtonDown(const AFPoint& where, unsigned flags) override;
    int onMouseMove(const AFPoint& where, unsigned flags) override;
    int onButtonUp(const AFPoint& where, unsigned flags) override;
    // The top visible object of the active document under where, or 0.
    int hitTest(const AFPoint& where) override;

    bool isDragging() const { return m_dragging; }
    // The band so far, normalised.
    AFRect getRubberRect() const;

protected:
    // Called when the band is released; the base selects the objects it encloses. flags
    // holds the host's key-state bits (kAddToSelection keeps the current selection).
    virtual int onRubberDone(const AFRect& band, unsigned flags);

public:
    static constexpr unsigned kAddToSelection = 0x4;

private:
    bool m_dragging = false;
    AFPoint m_start;
    AFPoint m_current;
};
