/*
 * Each builder wraps one user action in a closure that returns whether the dialog accepted it,
 * pairs it with a readable description, and returns the script so calls chain. play runs the
 * closures in order against one dialog and collects the descriptions of refused ones, each
 * prefixed with the dialog's template ID.
 */
#include "mfc/DialogScript.h"

#include "mfc/CDialog.h"

DialogScript& DialogScript::add(std::string description, std::function<bool(CDialog&)> run)
{
    m_actions.push_back(Action{std::move(description), std::move(run)});
    return *this;
}

DialogScript& DialogScript::type(int id, std::string text)
{
    // The description is built first because the lambda then takes text by move, which can leave
    // it empty.
    const std::string description = "type \"" + text + "\" into " + std::to_string(id);
    return add(description, [id, text = std::move(text)](CDialog& d) { return d.userType(id, text); });
}

DialogScript& DialogScript::click(int id)
{
    return add("click " + std::to_string(id), [id](CDialog& d) { return d.userClick(id); });
}

DialogScript& DialogScript::check(int id, bool checked)
{
    return add(std::string(checked ? "check " : "uncheck ") + std::to_string(id), [id, checked](CDialog& d) {
        const ControlState* box = d.control(id);
        if (!box || box->kind != ControlKind::CheckBox)
            return false;
        // A box already in the wanted state counts as done without a click; otherwise the result
        // is userClick's.
        return (box->check == BST_CHECKED) == checked || d.userClick(id);
    });
}

DialogScript& DialogScript::select(int id, int index)
{
    return add("select entry " + std::to_string(index) + " of " + std::to_string(id),
               [id, index](CDialog& d) { return d.userSelect(id, index); });
}

DialogScript& DialogScript::focus(int id)
{
    return add("focus " + std::to_string(id), [id](CDialog& d) { return d.userFocus(id); });
}

DialogScript& DialogScript::then(std::function<void(CDialog&)> action)
{
    return add("custom action", [action = std::move(action)](CDialog& d) {
        action(d);
        return true;
    });
}

void DialogScript::play(CDialog& dialog, std::vector<std::string>& refused) const
{
    for (const Action& action : m_actions) {
        // Once an action closes the dialog, the remaining actions are neither run nor reported as
        // refused.
        if (!dialog.isOpen())
            return;
        if (!action.run(dialog))
            refused.push_back("dialog " + std::to_string(dialog.templateId()) + ": " + action.description);
    }
}
