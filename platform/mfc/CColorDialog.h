// CColorDialog: the colour picker, answered by the responder.
#pragma once

#include "mfc/AfxTypes.h"

class CWnd;

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;

    // IDOK with the chosen colour, or IDCANCEL (the colour stays the initial one).
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF color) { m_cc.rgbResult = color; }

    struct {
        DWORD Flags;
        COLORREF rgbResult;
    } m_cc;
};
