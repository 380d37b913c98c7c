/*
 * Answers the module's message boxes, dialogs, file and colour choices by publishing each as JSON
 * through ServeState::ask and turning the page's answer back into a return value or into actions
 * played on the dialog. Texts shown to the page pass through Workspace::withWorkspaceNames, and
 * paths it sends must pass Workspace::keepsInside or resolve. A refusal met while a round is
 * played is recorded in the Round that m_playing points at. After the round it moves to m_refused
 * and rides on the dialog's next question. showLeftRefusal flushes anything still held as a box of
 * its own.
 */
#include "serve/BrowserResponder.h"

#include "serve/ServeState.h"
#include "serve/Workspace.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CDialog.h"
#include "mfc/DialogLayout.h"
#include "mfc/DialogScript.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

using json = nlohmann::json;

namespace {

const char* kindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static:
        return "label";
    case ControlKind::GroupBox:
        return "group";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::PushButton:
        return "button";
    case ControlKind::CheckBox:
        return "check";
    case ControlKind::RadioButton:
        return "radio";
    case ControlKind::ComboBox:
        return "list";
    case ControlKind::Spin:
        return "spin";
    default:
        return "other";
    }
}

// Lists, in this fixed order, each button that AfxMessageBoxOffers reports for the box type, with
// the id the page sends back as "button".
json buttonsOf(UINT type)
{
    static const std::pair<int, const char*> kAll[] = {
        {IDOK, "OK"},       {IDYES, "Yes"},       {IDNO, "No"},        {IDABORT, "Abort"},
        {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}, {IDCANCEL, "Cancel"}};
    json buttons = json::array();
    for (const auto& [id, label] : kAll)
        if (AfxMessageBoxOffers(type, id))
            buttons.push_back({{"id", id}, {"label", label}});
    return buttons;
}

// The page's answer as the actions of one round; whatever is not understood is left out.
DialogScript scriptOf(const json& answer)
{
    DialogScript script;
    // An answer that is not an object with an actions array is answered with the script's cancel.
    if (!answer.is_object() || !answer.contains("actions") || !answer["actions"].is_array())
        return script.cancel();
    for (const json& action : answer["actions"]) {
        // Actions without an integer id, with an unknown verb, or lacking the text or index their
        // verb needs are skipped; the rest keep the page's order.
        if (!action.is_object() || !action.contains("id") || !action["id"].is_number_integer())
            continue;
        const int id = action["id"].get<int>();
        const std::string verb = action.value("do", "");
        if (verb == "type" && action.contains("text") && action["text"].is_string())
            script.type(id, action["text"].get<std::string>());
        else if (verb == "click")
            script.click(id);
        else if (verb == "select" && action.contains("index") && action["index"].is_number_integer())
            script.select(id, action["index"].get<int>());
        else if (verb == "focus")
            script.focus(id);
    }
    return script;
}

std::string colorText(COLORREF color)
{
    // Eight bytes hold '#', two hex digits for each of the three BYTE channels, and the
    // terminator; RGB(255,128,0) gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

}  // namespace

// Holds references only, so the state and workspace must outlive the responder.
BrowserResponder::BrowserResponder(ServeState& state, const Workspace& workspace)
    : m_state(state), m_workspace(workspace)
{}

json BrowserResponder::describe(const ControlState& c)
{
    json control = {{"id", c.id},
                    {"kind", kindName(c.kind)},
                    {"text", c.text},
                    {"enabled", c.enabled},
                    {"readOnly", c.readOnly},
                    {"group", c.groupStart},
                    {"checked", c.check == BST_CHECKED}};
    // Entries and selection are sent for combo boxes, and for any other control that carries
    // entries.
    if (c.kind == ControlKind::ComboBox || !c.entries.empty()) {
        control["entries"] = c.entries;
        control["selection"] = c.selection;
    }
    return control;
}

json BrowserResponder::describe(const CDialog& dialog)
{
    json controls = json::array();
    // The controls are the template's, in its order, so its layout places them one for one.
    const std::vector<DialogRect> layout = AfxFindDialogLayout(dialog.templateId());
    // Rects are used only when the template's layout has exactly one rect per control; otherwise
    // no control gets one.
    const bool placed = layout.size() == dialog.controls().size();
    // i counts hidden controls too, so skipping them keeps layout[i] matched to its control.
    for (size_t i = 0; i < dialog.controls().size(); ++i) {
        const ControlState& c = dialog.controls()[i];
        if (!c.visible)
            continue;
        controls.push_back(describe(c));
        if (placed)
            controls.back()["rect"] = {layout[i].x, layout[i].y, layout[i].width, layout[i].height};
    }
    return {{"dialogId", dialog.templateId()}, {"title", dialog.title()}, {"controls", std::move(controls)}};
}

int BrowserResponder::answerMessageBox(const std::string& text, UINT type)
{
    // A held refusal is shown first, so it comes before this box.
    showLeftRefusal();
    const json answer = m_state.ask({{"kind", "message"},
                                     {"text", m_workspace.withWorkspaceNames(text)},
                                     {"icon", (type & MB_ICONMASK) == MB_ICONSTOP ? "stop" : "info"},
                                     {"buttons", buttonsOf(type)}});
    if (answer.is_object() && answer.contains("button") && answer["button"].is_number_integer())
        return answer["button"].get<int>();
    // With no usable button from the page, the box gets AfxSafeMessageBoxAnswer's answer for its
    // type.
    return AfxSafeMessageBoxAnswer(type);
}

int BrowserResponder::answerRefusal(CDialog& dialog, int controlId, const std::string& text, UINT type)
{
    // Only plain OK refusals can wait for a dialog round; any box that needs a choice is asked at
    // once.
    if ((type & MB_TYPEMASK) != MB_OK)
        return answerMessageBox(text, type);
    // Met while this dialog's actions are being played: only the control and text are kept, so a
    // later refusal in the same round replaces an earlier one.
    if (m_playing && m_playing->dialog == &dialog) {
        m_playing->control = controlId;
        m_playing->refusal = text;
        return IDOK;
    }
    // Met while another dialog plays, or while this dialog is open but not being played, the
    // refusal is shown as a box now.
    if (m_playing || dialog.isOpen())
        return answerMessageBox(text, type);
    // The dialog just closed and its caller shows it again: told in its first round then.
    showLeftRefusal();
    // Round 0 matches the first actOnDialog call when the caller shows the dialog again.
    m_refused = Round{&dialog, 0, controlId, text};
    return IDOK;
}

void BrowserResponder::showLeftRefusal()
{
    if (!m_refused.dialog)
        return;
    // m_refused is cleared before asking, so the showLeftRefusal inside answerMessageBox finds
    // nothing and does not show it twice.
    const std::string text = std::exchange(m_refused, Round()).refusal;
    answerMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void BrowserResponder::actOnDialog(CDialog& dialog, int round)
{
    // A refusal held for another dialog, or for another round of this one, is shown on its own
    // before this question.
    if (m_refused.dialog != &dialog || m_refused.round != round)
        showLeftRefusal();
    json question = describe(dialog);
    for (json& control : question["controls"])
        control["text"] = m_workspace.withWorkspaceNames(control["text"].get<std::string>());
    question["kind"] = "dialog";
    question["round"] = round;
    if (m_refused.dialog == &dialog && m_refused.round == round)
        question["refusal"] = {{"text", m_workspace.withWorkspaceNames(m_refused.refusal)},
                               {"control", m_refused.control}};
    // Cleared whether or not it was attached, so a refusal goes to at most one question.
    m_refused = Round();
    json answer = m_state.ask(std::move(question));

    // The round being played is numbered round + 1, so a refusal recorded during play matches this
    // dialog's next actOnDialog call.
    Round playing{&dialog, round + 1, 0, {}};
    // m_playing points at a local; Restore puts the outer round back on every exit, exceptions
    // included, so dialogs opened during play get their own Round and the pointer never outlives
    // it.
    Round* const outer = std::exchange(m_playing, &playing);
    struct Restore {
        Round*& playing;
        Round* outer;
        ~Restore() { playing = outer; }
    } restore{m_playing, outer};
    // A dialog's edit may hold a file the module writes (a pitch test, a TIFF beside the
    // settings): what the page types there must not lead out of the workspace either.
    const json* outside = nullptr;
    // Every action's text is checked, whatever its verb; the last one outside the workspace is the
    // one reported.
    if (answer.is_object() && answer.contains("actions") && answer["actions"].is_array())
        for (const json& action : answer["actions"])
            if (action.is_object() && action.contains("text") && action["text"].is_string() &&
                !m_workspace.keepsInside(action["text"].get<std::string>()))
                outside = &action;
    // When any text leads outside, none of the page's actions are played; the refusal names its
    // id, or 0 when the action has none.
    if (outside) {
        const int field =
            outside->contains("id") && (*outside)["id"].is_number_integer() ? (*outside)["id"].get<int>() : 0;
        AfxRefusalMessageBox(dialog, field,
                             "Files are kept inside the workspace: " + (*outside)["text"].get<std::string>(),
                             MB_OK | MB_ICONEXCLAMATION);
    } else {
        std::vector<std::string> refused;
        // Actions the dialog would not allow are collected in refused and only logged.
        scriptOf(answer).play(dialog, refused);
        for (const std::string& action : refused)
            std::cerr << "gxhost serve: the page asked for what the dialog does not allow: " << action
                      << "\n";
    }
    if (playing.refusal.empty())
        return;
    // Still open, the dialog tells it in its next round; a dialog that closed anyway (a handler
    // that ends it after all) has no round left, and the message is shown on its own.
    if (dialog.isOpen())
        m_refused = playing;
    else
        answerMessageBox(playing.refusal, MB_OK | MB_ICONEXCLAMATION);
}

bool BrowserResponder::chooseFile(FileDialogRequest& request, int round)
{
    showLeftRefusal();
    json filters = json::array();
    for (const FileFilter& filter : request.filters)
        filters.push_back({{"description", filter.description}, {"patterns", filter.patterns}});
    std::string initial = request.initialName;
    // An absolute initial name is cut to its file name, e.g. "/a/b/scene.vxv" becomes "scene.vxv",
    // so the page is shown no path of the host.
    if (!initial.empty() && std::filesystem::path(initial).is_absolute())
        initial = std::filesystem::path(initial).filename().string();
    json question = {{"kind", "file"},         {"open", request.open}, {"title", request.title},
                     {"initialName", initial}, {"filters", filters},   {"round", round}};
    // Up to four answers are tried; a path that does not resolve sends its reason back as "error"
    // with the next question, and after the fourth failure the choice counts as cancelled.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const json answer = m_state.ask(question);
        // An answer without a string path cancels the choice at once.
        if (!answer.is_object() || !answer.contains("path") || !answer["path"].is_string())
            return false;
        const auto path = m_workspace.resolve(answer["path"].get<std::string>());
        if (path) {
            request.chosenPath = path->string();
            return true;
        }
        question["error"] = path.reason();
    }
    return false;
}

bool BrowserResponder::chooseColor(COLORREF& color)
{
    showLeftRefusal();
    const json answer = m_state.ask({{"kind", "color"}, {"color", colorText(color)}});
    if (!answer.is_object() || !answer.contains("color") || !answer["color"].is_string())
        return false;
    unsigned r = 0, g = 0, b = 0;
    // Each %2x reads at most two hex digits, so every channel fits a BYTE; "#1a2b3c" gives 26, 43,
    // 60. Anything short of three fields leaves color unchanged and returns false.
    if (std::sscanf(answer["color"].get<std::string>().c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return false;
    color = RGB(BYTE(r), BYTE(g), BYTE(b));
    return true;
}
