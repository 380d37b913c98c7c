/*
 * Implements the handle classes as thin views on a ControlState owned by a CDialog. Each call
 * reads or writes that state through m_state; once detached, calls change nothing and return 0,
 * FALSE, an empty string or CB_ERR. The dialog attaches handles when it opens and detaches them
 * when it closes, and the destructor tells the owning dialog to forget the handle.
 */
#include "mfc/CWnd.h"

#include "mfc/CDialog.h"

#include <algorithm>

CWnd::~CWnd()
{
    // Keeps the owner's bound-handle list free of destroyed handles.
    if (m_owner)
        m_owner->forgetHandle(this);
}

void CWnd::attach(CDialog* owner, ControlState* state)
{
    m_owner = owner;
    m_state = state;
}

void CWnd::detach()
{
    m_owner = nullptr;
    m_state = nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    return m_state ? m_state->id : 0;
}

void CWnd::SetWindowText(const char* text)
{
    if (m_state)
        m_state->text = text ? text : "";
}

void CWnd::GetWindowText(std::string& text) const
{
    text = m_state ? m_state->text : std::string();
}

int CWnd::GetWindowTextLength() const
{
    return m_state ? static_cast<int>(m_state->text.size()) : 0;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_state)
        return FALSE;
    // Returns TRUE when the control was disabled before the call.
    const BOOL wasDisabled = !m_state->enabled;
    m_state->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_state && m_state->enabled;
}

BOOL CWnd::ShowWindow(int command)
{
    if (!m_state)
        return FALSE;
    const BOOL wasVisible = m_state->visible;
    // Any command other than SW_HIDE makes the control visible.
    m_state->visible = command != SW_HIDE;
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_state && m_state->visible;
}

void CWnd::SetFocus()
{
    // Going through the dialog fires the kill-focus handler; unlike userFocus, nothing checks
    // whether the control is reachable.
    if (m_owner && m_state)
        m_owner->moveFocus(m_state->id);
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (!state())
        return FALSE;
    state()->readOnly = readOnly != FALSE;
    return TRUE;
}

UINT CButton::GetCheck() const
{
    return state() ? state()->check : BST_UNCHECKED;
}

void CButton::SetCheck(UINT check)
{
    if (state())
        state()->check = check;
}

int CComboBox::GetCount() const
{
    return state() ? static_cast<int>(state()->entries.size()) : 0;
}

int CComboBox::GetCurSel() const
{
    return state() ? state()->selection : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    ControlState* s = state();
    if (!s)
        return CB_ERR;
    // An out-of-range index, including -1, clears the selection and the text and returns CB_ERR.
    if (index < 0 || index >= static_cast<int>(s->entries.size())) {
        s->selection = CB_ERR;
        s->text.clear();
        return CB_ERR;
    }
    s->selection = index;
    s->text = s->entries[static_cast<std::size_t>(index)];
    return index;
}

int CComboBox::AddString(const char* text)
{
    if (!state())
        return CB_ERR;
    state()->entries.push_back(text ? text : "");
    // Entries are appended unsorted, and the new entry's index is returned: the first AddString
    // returns 0.
    return static_cast<int>(state()->entries.size()) - 1;
}

void CComboBox::ResetContent()
{
    if (!state())
        return;
    state()->entries.clear();
    state()->selection = CB_ERR;
    state()->text.clear();
}

void CComboBox::GetLBText(int index, std::string& text) const
{
    const ControlState* s = state();
    text.clear();
    if (s && index >= 0 && index < static_cast<int>(s->entries.size()))
        text = s->entries[static_cast<std::size_t>(index)];
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    if (!state())
        return;
    state()->lower = lower;
    state()->upper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    // A detached spin control reports the range 0 to 0.
    lower = state() ? state()->lower : 0;
    upper = state() ? state()->upper : 0;
}

int CSpinButtonCtrl::SetPos32(int position)
{
    if (!state())
        return 0;
    const int previous = state()->position;
    // A reversed range is ordered first: with lower 100 and upper 0, SetPos32(150) stores 100 and
    // returns the previous position.
    const int low = std::min(state()->lower, state()->upper);
    const int high = std::max(state()->lower, state()->upper);
    state()->position = std::clamp(position, low, high);
    return previous;
}

int CSpinButtonCtrl::GetPos32() const
{
    return state() ? state()->position : 0;
}
