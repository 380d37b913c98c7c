// AFSpinButtonCtrl: the host's spin button for a floating-point value. It steps the number in
// its buddy field (the control just before it) within a range of doubles, which may be as wide
// as a double holds, and remembers whether it changed the value.
#pragma once

#include "mfc/CWnd.h"

class AFSpinButtonCtrl : public CSpinButtonCtrl {
public:
    void setRange(double lower, double upper);
    double getLower() const { return m_lower; }
    double getUpper() const { return m_upper; }
    // The step of one click; 1 by default.
    void setStep(double step) { m_step = step; }

    // Whether a click changed the buddy's value since the mark was last cleared.
    int isObjectChanged() const { return m_changed ? 1 : 0; }
    void setObjectChanged(int changed) { m_changed = changed != 0; }

    // A click of delta steps (the delta position notification): the buddy field's number moves
    // by delta steps, kept in the range. A buddy that holds no number starts from 0.
    void onDeltaPos(int delta);

private:
    double m_lower = 0.0;
    double m_upper = 100.0;
    double m_step = 1.0;
    bool m_changed = false;
};
