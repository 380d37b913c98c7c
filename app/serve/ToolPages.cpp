/*
 * Finds a tool's first page as the image page or the composition page by dynamic_cast and works on
 * whichever it is, the image page tried first. describe turns the page's controls or rows into
 * JSON for the renderer; act reads the verb in "do" and routes it to the page's own user calls or
 * onEdit and onRender, reporting a refusal when the page declines or the verb does not apply. open
 * runs OnInitDialog for a tool just made current.
 */
#include "serve/ToolPages.h"

#include "serve/BrowserResponder.h"

#include "tools/AVXCompositionPage.h"
#include "tools/AVXImagePage.h"

#include "host/tools/ATool.h"

using json = nlohmann::json;

namespace {

template <typename Page>
Page* pageOf(ATool& tool)
{
    // Only page 0 is looked at; a tool with no pages, or whose first page is of another kind,
    // gives null.
    return tool.getPageCount() > 0 ? dynamic_cast<Page*>(tool.getPage(0)) : nullptr;
}

json describeImagePage(AVXImagePage& page)
{
    // Controls appear in this order; an id the page does not have is left out.
    static const int kShown[] = {AVXImagePage::kFrameList,
                                 AVXImagePage::kApplyToAllCheck,
                                 AVXImagePage::kSpeedSlider,
                                 AVXImagePage::kStartPreviewButton,
                                 AVXImagePage::kStopPreviewButton,
                                 AVXImagePage::kBlendButton,
                                 AVXImagePage::kSeparatorButton,
                                 AVXImagePage::kAddVectorsButton,
                                 AVXImagePage::kInterlaceSettingsButton};
    json controls = json::array();
    for (int id : kShown) {
        const ControlState* state = page.control(id);
        if (!state)
            continue;
        json control = BrowserResponder::describe(*state);
        // The page's buttons carry icons; their tooltips say what they do.
        if (control["text"].get<std::string>().empty())
            control["text"] = page.getToolTipText(id).str();
        if (id == AVXImagePage::kSpeedSlider) {
            control["kind"] = "slider";
            control["position"] = state->position;
            control["lower"] = AVXImagePage::kSliderMin;
            control["upper"] = AVXImagePage::kSliderMax;
        }
        controls.push_back(std::move(control));
    }
    // The module's preview runs on a clock the server does not keep: the page plays the frames
    // while Stop Preview is the button to press, at the speed slider's frames a second.
    const ControlState* speed = page.control(AVXImagePage::kSpeedSlider);
    return {{"kind", "image"},
            {"controls", std::move(controls)},
            {"previewing", page.isEnabled(AVXImagePage::kStopPreviewButton)},
            {"rate", speed ? speed->position * 0.1 : 0.0}};
}

json describeCompositionPage(AVXCompositionPage& page)
{
    json rows = json::array();
    for (int i = 0; i < page.getRowCount(); ++i) {
        const AVXCompositionPage::Row& row = page.getRow(i);
        rows.push_back({{"name", row.name}, {"depth", row.depth}, {"checked", row.checked}});
    }
    return {{"kind", "composition"},
            {"columns", {page.getColumnTitle(0), page.getColumnTitle(1)}},
            {"rows", std::move(rows)},
            {"selected", page.getSelectedRow()},
            {"editEnabled", page.isEditEnabled()},
            {"renderEnabled", page.getComposition() != nullptr}};
}

int intOf(const json& request, const char* key)
{
    // -1 marks a missing or non-integer field.
    return request.contains(key) && request[key].is_number_integer() ? request[key].get<int>() : -1;
}

bool actOnImagePage(AVXImagePage& page, const json& request, const std::string& verb)
{
    // id is read for every verb but used by click alone; whatever the page returns is the result.
    const int id = intOf(request, "id");
    if (verb == "click")
        return page.userClick(id);
    if (verb == "select")
        return page.userSelectFrame(intOf(request, "index"));
    if (verb == "check")
        return page.userCheckApplyToAll(request.value("checked", false));
    if (verb == "slider")
        return page.userMoveSlider(intOf(request, "position"));
    return false;
}

bool actOnCompositionPage(AVXCompositionPage& page, const json& request, const std::string& verb)
{
    const int row = intOf(request, "row");
    const bool isRow = row >= 0 && row < page.getRowCount();
    // row-select also takes -1, which a missing row gives; the other row verbs need a row that
    // exists.
    if (verb == "row-select" && (isRow || row == -1))
        page.userSelectRow(row);
    else if (verb == "row-check" && isRow)
        page.userCheckRow(row, request.value("checked", false));
    else if (verb == "row-edit" && isRow)
        page.userDoubleClick(row);
    else if (verb == "edit" && page.isEditEnabled())
        page.onEdit();
    else if (verb == "render" && page.getComposition())
        page.onRender();
    else
        return false;
    return true;
}

}  // namespace

namespace ToolPages {

void open(ATool& tool)
{
    // The image page is tried first; a tool with neither page is left as it is.
    if (auto* page = pageOf<AVXImagePage>(tool))
        page->OnInitDialog();
    else if (auto* page = pageOf<AVXCompositionPage>(tool))
        page->OnInitDialog();
}

json describe(ATool& tool)
{
    if (auto* page = pageOf<AVXImagePage>(tool))
        return describeImagePage(*page);
    if (auto* page = pageOf<AVXCompositionPage>(tool))
        return describeCompositionPage(*page);
    return nullptr;
}

gxv::Status act(ATool& tool, const json& request)
{
    // A missing verb is empty, matches nothing and is refused with the page's wording.
    const std::string verb = request.value("do", "");
    bool done = false;
    if (auto* page = pageOf<AVXImagePage>(tool))
        done = actOnImagePage(*page, request, verb);
    else if (auto* page = pageOf<AVXCompositionPage>(tool))
        done = actOnCompositionPage(*page, request, verb);
    else
        return gxv::Status::failure("the current tool has no page");
    if (!done)
        return gxv::Status::failure("the page does not allow " + verb + " now");
    return gxv::Status::ok();
}

}  // namespace ToolPages
