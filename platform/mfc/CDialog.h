// CDialog: a modal dialog without a screen. DoModal opens the dialog's controls from its
// template, runs OnInitDialog (which fills the controls from the members through
// DoDataExchange), then hands the dialog to the installed responder, which plays the user
// through the user* calls below: typing, clicking, choosing, moving the focus. OK runs OnOK,
// which reads and validates the members; a refused value shows the framework's message and keeps
// the dialog open, and the responder gets another round. After a few rounds without an end the
// dialog is cancelled. Without a responder the dialog is cancelled at once.
//
// Handlers are registered in the derived dialog's constructor, in place of a message map:
// onCommand for button clicks (IDOK and IDCANCEL included, which otherwise run OnOK and
// OnCancel), onEditChange for text the user changed, onKillFocus for a control the focus leaves,
// onSelChange for a new combo box choice.
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/CWnd.h"
#include "mfc/DialogTemplate.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataExchange;

class CDialog : public CWnd {
public:
    // How many rounds the responder gets before an open dialog is cancelled.
    static constexpr int kMaxRounds = 8;

    // A dialog of the registered template templateId.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    // A dialog of a template given directly.
    explicit CDialog(DialogTemplate dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog; returns the value given to EndDialog (IDOK, IDCANCEL or a button's ID),
    // or -1 when the template is unknown.
    virtual INT_PTR DoModal();
    // Closes the dialog after the current handler; DoModal returns result.
    void EndDialog(int result);
    // Reads the members from the controls (saveAndValidate) or writes them to the controls;
    // FALSE when a value was refused (its message has then been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The handle of a control of the open dialog (of the class its kind calls for: CEdit,
    // CButton, CComboBox, ...), or null.
    CWnd* GetDlgItem(int id);
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, std::string& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Remembers that the dialog asked to be centred (there is no screen to centre it on).
    void CenterWindow(CWnd* alternateOwner = nullptr);

    UINT templateId() const { return m_template.id; }
    std::string title() const;
    // Whether the dialog is running and has not been ended.
    bool isOpen() const { return m_open && !m_ended; }
    bool isCentered() const { return m_centered; }
    // The control that has the keyboard focus, 0 for none.
    int focusedControl() const { return m_focus; }
    // The control's live state while the dialog is open, else null.
    const ControlState* control(int id) const;
    // Every control in tab order, labels included, as a host that draws the dialog needs them.
    const std::vector<ControlState>& controls() const { return m_controls; }

    // What the user does. Each returns false, changing nothing, when a real user could not do it:
    // the dialog is closed, the control is missing, hidden or disabled, or of the wrong kind.
    // Typing replaces the text of an editable edit (focus moves there first).
    bool userType(int id, const std::string& text);
    // Clicking a button, check box or radio button (focus moves there first), or an up-down
    // button (the focus stays).
    bool userClick(int id);
    // Choosing entry index of a combo box.
    bool userSelect(int id, int index);
    // Moving the focus to a control, as Tab or a mouse click does.
    bool userFocus(int id);

protected:
    // Fills the controls from the members; returns TRUE to put the focus on the first control.
    virtual BOOL OnInitDialog();
    // Reads the members and, when they are all accepted, ends the dialog with IDOK.
    virtual void OnOK();
    virtual void OnCancel();
    // Binds members to controls with the DDX_ and DDV_ functions.
    virtual void DoDataExchange(CDataExchange* pDX);

    void onCommand(int id, std::function<void()> handler);
    void onEditChange(int id, std::function<void()> handler);
    void onKillFocus(int id, std::function<void()> handler);
    void onSelChange(int id, std::function<void()> handler);

private:
    friend class CWnd;
    friend class CDataExchange;
    ControlState* findControl(int id);
    const ControlState* findControl(int id) const;
    bool canUserReach(const ControlState* control) const;
    void openControls();
    void closeControls();
    void moveFocus(int id);
    void fire(const std::map<int, std::function<void()>>& handlers, int id);
    void bindHandle(CWnd& handle, int id);
    void forgetHandle(CWnd* handle);
    // The radio buttons of the group that starts at firstId, in tab order.
    std::vector<ControlState*> radioGroup(int firstId);

    DialogTemplate m_template;
    bool m_hasTemplate = false;
    ControlState m_self;
    std::vector<ControlState> m_controls;
    std::map<int, std::unique_ptr<CWnd>> m_items;
    std::vector<CWnd*> m_boundHandles;
    std::map<int, std::function<void()>> m_commands, m_editChanges, m_killFocus, m_selChanges;
    bool m_open = false;
    bool m_ended = false;
    bool m_centered = false;
    int m_result = IDCANCEL;
    int m_focus = 0;
};
