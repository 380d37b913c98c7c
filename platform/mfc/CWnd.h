// CWnd: a handle on one window of an open dialog (a control, or the dialog itself). Controls
// live only while their dialog is open, as on Windows; a handle whose dialog has closed is
// detached, and its calls do nothing and return empty values. Programmatic changes (text,
// enabling, checks) never fire the dialog's handlers: those answer what the user does.
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/DialogTemplate.h"

#include <string>
#include <vector>

class CDialog;

// The live state of one control.
struct ControlState {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    bool groupStart = false;
    UINT check = BST_UNCHECKED;
    std::vector<std::string> entries;  // combo box entries
    int selection = CB_ERR;
    int lower = 0, upper = 100, position = 0;  // spin range and position
};

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Whether the handle refers to a window of an open dialog.
    bool isAttached() const { return m_state != nullptr; }
    int GetDlgCtrlID() const;

    void SetWindowText(const char* text);
    void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
    void GetWindowText(std::string& text) const;
    int GetWindowTextLength() const;

    // Returns whether the window was disabled before, as Windows does.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns whether the window was visible before.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    // Moves the keyboard focus here; the control that loses it gets its kill-focus handler.
    void SetFocus();

protected:
    friend class CDialog;
    void attach(CDialog* owner, ControlState* state);
    void detach();
    ControlState* state() const { return m_state; }
    CDialog* owner() const { return m_owner; }

private:
    CDialog* m_owner = nullptr;
    ControlState* m_state = nullptr;
};

class CEdit : public CWnd {
public:
    BOOL SetReadOnly(BOOL readOnly = TRUE);
};

class CStatic : public CWnd {};

class CButton : public CWnd {
public:
    UINT GetCheck() const;
    void SetCheck(UINT check);
};

class CComboBox : public CWnd {
public:
    int GetCount() const;
    int GetCurSel() const;
    // Selects entry index (CB_ERR clears the selection); returns CB_ERR for an index out of range.
    int SetCurSel(int index);
    // Appends an entry and returns its index.
    int AddString(const char* text);
    void ResetContent();
    void GetLBText(int index, std::string& text) const;
};

class CSpinButtonCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos32(int position);
    int GetPos32() const;
};
