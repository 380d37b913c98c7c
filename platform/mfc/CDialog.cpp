/*
 * Runs a modal dialog without a screen, keeping each control's live state as a ControlState record
 * in m_controls. openControls builds those records from the template, and closeControls tears them
 * down. DoModal loads the template on first use, opens the controls and runs OnInitDialog. It then
 * hands the dialog to the responder for up to kMaxRounds rounds and cancels it if none of them
 * ended it. Handle objects point into m_controls, whether owned in m_items or bound from outside
 * through bindHandle into m_boundHandles, and closeControls detaches both kinds. The user* calls
 * check reachability, move the focus, change the state and fire the handler registered in the
 * matching map.
 */
#include "mfc/CDialog.h"

#include "mfc/CDataExchange.h"
#include "mfc/CResponder.h"

#include <algorithm>

// The template is looked up by id only when DoModal first runs; attaching m_self with no owner
// lets the dialog's own window calls read and write its title.
CDialog::CDialog(UINT templateId, CWnd*)
{
    m_template.id = templateId;
    attach(nullptr, &m_self);
}

// The template is known here, so the title is set now and DoModal skips the lookup.
CDialog::CDialog(DialogTemplate dialogTemplate, CWnd*)
    : m_template(std::move(dialogTemplate)), m_hasTemplate(true)
{
    m_self.text = m_template.title;
    attach(nullptr, &m_self);
}

CDialog::~CDialog()
{
    // Detaching bound handles means their destructors find no owner and never call back into this
    // destroyed dialog.
    closeControls();
}

std::string CDialog::title() const
{
    return m_self.text;
}

INT_PTR CDialog::DoModal()
{
    // On a failed lookup DoModal returns -1 before any control is opened; after a successful one,
    // later calls reuse the loaded template.
    if (!m_hasTemplate) {
        if (!AfxFindDialogTemplate(m_template.id, m_template))
            return -1;
        m_hasTemplate = true;
        m_self.text = m_template.title;
    }
    // openControls also resets m_ended, m_result and m_focus, so the same dialog object can be run
    // again.
    openControls();
    // Closes the controls however DoModal is left, a throwing handler included.
    struct Closer {
        CDialog* dialog;
        ~Closer() { dialog->closeControls(); }
    } closer{this};

    // The first reachable control gets the focus only if OnInitDialog returns TRUE, did not end
    // the dialog, and left m_focus at 0. For controls [Static, disabled Edit 1000, Edit 1001], the
    // focus goes to 1001.
    if (OnInitDialog() && !m_ended) {
        const auto first = std::find_if(m_controls.begin(), m_controls.end(),
                                        [this](const ControlState& c) { return canUserReach(&c); });
        if (first != m_controls.end() && m_focus == 0)
            m_focus = first->id;
    }
    CResponder* responder = AfxGetResponder();
    // With no responder the loop never runs; otherwise it stops at the first round after which
    // m_ended is set, or after rounds 0 to 7.
    for (int round = 0; !m_ended && responder && round < kMaxRounds; ++round)
        responder->actOnDialog(*this, round);
    if (!m_ended) {
        m_ended = true;
        m_result = IDCANCEL;
    }
    return m_result;
}

void CDialog::EndDialog(int result)
{
    // A closed dialog ignores the call; otherwise only the flags change, and the running handler
    // carries on until it returns to DoModal's loop.
    if (!m_open)
        return;
    m_ended = true;
    m_result = result;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!m_open)
        return FALSE;
    // A DDX or DDV function that refuses a value throws CUserException, which becomes FALSE here.
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    // The exchange result is ignored; returning TRUE lets DoModal give the focus to the first
    // reachable control.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused value leaves the dialog open, so the responder gets another round.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Each id keeps one handler, and a later registration replaces the earlier one.
void CDialog::onCommand(int id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}
void CDialog::onEditChange(int id, std::function<void()> handler)
{
    m_editChanges[id] = std::move(handler);
}
void CDialog::onKillFocus(int id, std::function<void()> handler)
{
    m_killFocus[id] = std::move(handler);
}
void CDialog::onSelChange(int id, std::function<void()> handler)
{
    m_selChanges[id] = std::move(handler);
}

// Only handles created by openControls are found, so the result is null after closeControls, for
// IDC_STATIC, or for an unknown id.
CWnd* CDialog::GetDlgItem(int id)
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

void CDialog::SetDlgItemText(int id, const char* text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

// Reads the state record directly and returns the text length, 0 with empty text when no control
// matches.
int CDialog::GetDlgItemText(int id, std::string& text) const
{
    const ControlState* c = findControl(id);
    text = c ? c->text : std::string();
    return static_cast<int>(text.size());
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    if (ControlState* c = findControl(id))
        c->check = check;
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    const ControlState* c = findControl(id);
    return c ? c->check : BST_UNCHECKED;
}

void CDialog::CenterWindow(CWnd*)
{
    m_centered = true;
}

const ControlState* CDialog::control(int id) const
{
    return findControl(id);
}

ControlState* CDialog::findControl(int id)
{
    // Many labels share IDC_STATIC, so that id never resolves to one control; otherwise the first
    // control in tab order with the id wins.
    if (id == IDC_STATIC)
        return nullptr;
    for (ControlState& c : m_controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

const ControlState* CDialog::findControl(int id) const
{
    return const_cast<CDialog*>(this)->findControl(id);
}

bool CDialog::canUserReach(const ControlState* c) const
{
    // Labels and group boxes are never reachable; once the dialog is ended, every later user
    // action is refused.
    return m_open && !m_ended && c && c->enabled && c->visible && c->kind != ControlKind::Static &&
           c->kind != ControlKind::GroupBox;
}

namespace {

// Group boxes share CButton with the button kinds, and any other kind gets a plain CWnd.
std::unique_ptr<CWnd> handleFor(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
        return std::make_unique<CEdit>();
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
        return std::make_unique<CButton>();
    case ControlKind::ComboBox:
        return std::make_unique<CComboBox>();
    case ControlKind::Spin:
        return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::Static:
        return std::make_unique<CStatic>();
    default:
        return std::make_unique<CWnd>();
    }
}

}  // namespace

void CDialog::openControls()
{
    // Detaching happens before clear(), so no handle is left pointing at a destroyed record.
    closeControls();
    m_controls.clear();
    m_controls.reserve(m_template.controls.size());  // handles point into it: no reallocation
    for (const ControlTemplate& t : m_template.controls) {
        ControlState c;
        c.id = t.id;
        c.kind = t.kind;
        // Edit and combo box text starts empty because OnInitDialog fills it from the members
        // through DoDataExchange.
        c.text = t.kind == ControlKind::Edit || t.kind == ControlKind::ComboBox ? std::string() : t.text;
        c.enabled = !(t.style & kStyleDisabled);
        c.visible = !(t.style & kStyleHidden);
        c.readOnly = (t.style & kStyleReadOnly) != 0;
        c.groupStart = (t.style & kStyleGroup) != 0;
        m_controls.push_back(std::move(c));
    }
    for (ControlState& c : m_controls) {
        // Labels get no handle, and a repeated id keeps the handle of its first control.
        if (c.id == IDC_STATIC || m_items.count(c.id))
            continue;
        std::unique_ptr<CWnd> handle = handleFor(c.kind);
        // The handle is attached before it moves into the map; moving the unique_ptr keeps the
        // object's address.
        handle->attach(this, &c);
        m_items[c.id] = std::move(handle);
    }
    m_open = true;
    m_ended = false;
    m_centered = false;
    m_result = IDCANCEL;
    m_focus = 0;
}

void CDialog::closeControls()
{
    // Bound handles are not owned, so they are only detached. Owned items are detached and then
    // destroyed by clear, so their destructors find no owner.
    for (CWnd* handle : m_boundHandles)
        handle->detach();
    m_boundHandles.clear();
    for (auto& item : m_items)
        item.second->detach();
    m_items.clear();
    m_open = false;
    m_focus = 0;
}

void CDialog::bindHandle(CWnd& handle, int id)
{
    // An unknown id or IDC_STATIC leaves the handle as it was.
    ControlState* c = findControl(id);
    if (!c)
        return;
    // A handle taken over from another dialog is dropped from that dialog's list, so its
    // closeControls no longer detaches it.
    if (handle.owner() && handle.owner() != this)
        handle.owner()->forgetHandle(&handle);
    handle.attach(this, c);
    if (std::find(m_boundHandles.begin(), m_boundHandles.end(), &handle) == m_boundHandles.end())
        m_boundHandles.push_back(&handle);
}

void CDialog::forgetHandle(CWnd* handle)
{
    m_boundHandles.erase(std::remove(m_boundHandles.begin(), m_boundHandles.end(), handle),
                         m_boundHandles.end());
}

void CDialog::fire(const std::map<int, std::function<void()>>& handlers, int id)
{
    const auto it = handlers.find(id);
    if (it != handlers.end() && it->second)
        it->second();
}

void CDialog::moveFocus(int id)
{
    // Focusing the control that already has the focus fires nothing. m_focus changes before the
    // kill-focus handler runs, so that handler already sees the new focus: from 1001 to 1002,
    // 1001's handler sees 1002.
    if (!m_open || m_focus == id)
        return;
    const int leaving = m_focus;
    m_focus = id;
    if (leaving != 0)
        fire(m_killFocus, leaving);
}

// Collects consecutive radio buttons from firstId until a non-radio control or the next group
// start; an unknown firstId gives an empty group.
std::vector<ControlState*> CDialog::radioGroup(int firstId)
{
    std::vector<ControlState*> group;
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [&](const ControlState& c) { return c.id == firstId; });
    for (; it != m_controls.end() && it->kind == ControlKind::RadioButton; ++it) {
        if (!group.empty() && it->groupStart)
            break;
        group.push_back(&*it);
    }
    return group;
}

bool CDialog::userType(int id, const std::string& text)
{
    ControlState* c = findControl(id);
    if (!canUserReach(c) || c->kind != ControlKind::Edit || c->readOnly)
        return false;
    moveFocus(id);
    // The kill-focus handler may have ended the dialog, which yields false with the text
    // unchanged; identical text succeeds without firing the change handler.
    if (m_ended || c->text == text)
        return !m_ended;
    c->text = text;
    fire(m_editChanges, id);
    return true;
}

bool CDialog::userClick(int id)
{
    ControlState* c = findControl(id);
    const bool isButton = c && (c->kind == ControlKind::PushButton || c->kind == ControlKind::CheckBox ||
                                c->kind == ControlKind::RadioButton || c->kind == ControlKind::Spin);
    if (!canUserReach(c) || !isButton)
        return false;
    // An up-down button steps its buddy without taking the focus from it.
    if (c->kind == ControlKind::Spin) {
        fire(m_commands, id);
        return true;
    }
    moveFocus(id);
    // A kill-focus handler that ended the dialog absorbs the click, with no check change and no
    // command.
    if (m_ended)
        return true;
    // Any state other than checked, including indeterminate, becomes checked.
    if (c->kind == ControlKind::CheckBox)
        c->check = c->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (c->kind == ControlKind::RadioButton) {
        // The group runs from the nearest radio before this one that starts a group.
        auto self = std::find_if(m_controls.begin(), m_controls.end(),
                                 [&](const ControlState& s) { return &s == c; });
        auto start = self;
        // For [Edit, R1 (group start), R2, R3], a click on R3 walks back through R2 to R1, so R3
        // is checked and R1 and R2 are cleared.
        while (start != m_controls.begin() && !start->groupStart &&
               std::prev(start)->kind == ControlKind::RadioButton)
            --start;
        for (ControlState* member : radioGroup(start->id))
            member->check = member == c ? BST_CHECKED : BST_UNCHECKED;
    }
    // A registered command replaces the default OK and Cancel behaviour; other buttons with no
    // handler only take the focus.
    if (m_commands.count(id))
        fire(m_commands, id);
    else if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    return true;
}

bool CDialog::userSelect(int id, int index)
{
    ControlState* c = findControl(id);
    if (!canUserReach(c) || c->kind != ControlKind::ComboBox || index < 0 ||
        index >= static_cast<int>(c->entries.size()))
        return false;
    moveFocus(id);
    // Choosing the current entry fires nothing; a new choice copies the entry's text, so
    // GetDlgItemText sees it.
    if (m_ended || c->selection == index)
        return !m_ended;
    c->selection = index;
    c->text = c->entries[static_cast<std::size_t>(index)];
    fire(m_selChanges, id);
    return true;
}

bool CDialog::userFocus(int id)
{
    ControlState* c = findControl(id);
    // An unreachable control cannot take the focus; moving it to the focused control succeeds
    // quietly.
    if (!canUserReach(c))
        return false;
    moveFocus(id);
    return true;
}
