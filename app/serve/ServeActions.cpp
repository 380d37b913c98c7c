/*
 * Carries out the page's jobs against the module and publishes the document afterwards. run looks
 * for the action in the fixed handler table, then offers it to m_studio, then to DepthActions.
 * Most handlers build script lines from the request's JSON and run them through script(); others
 * call the image objects directly. Every job, whatever its outcome, ends the same way: files
 * refused by FileGate override the outcome, the document is described into ServeState, and the job
 * is ended there with its result. Objects are addressed by 1-based position in database 0's
 * children, the same numbering that describeDocument publishes.
 */
#include "serve/ServeActions.h"

#include "HostSession.h"
#include "HostText.h"
#include "ScriptCommand.h"
#include "serve/DepthActions.h"
#include "serve/ServeState.h"
#include "serve/ToolPages.h"
#include "serve/Workspace.h"

#include "composition/AVXComposition.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "base/VxStringIds.h"
#include "fault/FileGate.h"

#include "host/model/ABitmap.h"
#include "pxrl/HTOBitmap.h"
#include "host/model/ADatabase.h"
#include "host/progress/AProgressReporter.h"
#include "host/tools/ATool.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Quotes a path as one script argument, escaping any quotes and backslashes in it.
std::string quoted(const std::string& text)
{
    std::ostringstream out;
    out << std::quoted(text);
    return out.str();
}

// The tools the page offers, by the names the page uses; the edit tools stay current (their
// page is then shown) until another tool is picked.
struct ToolChoice {
    const char* className;
    bool staysCurrent;
};
// Tools that do not stay current are handed to runTool; the others are started and their page is
// opened.
const std::map<std::string, ToolChoice>& toolChoices()
{
    static const std::map<std::string, ToolChoice> kTools = {
        {"motion-view", {"AMotionViewCreateTool", false}},
        {"depth-views", {"ADepthViewsCreateTool", false}},
        {"pitch-test", {"APitchTestTool", false}},
        {"composite-create", {"AVXCompositionCreateTool", false}},
        {"edit-3d", {"AVXImageEditTool", true}},
        {"composite-edit", {"AVXCompositionEditTool", true}}};
    return kTools;
}

}  // namespace

ServeActions::ServeActions(HostSession& session, const Workspace& workspace, ServeState& state)
    : m_session(session), m_workspace(workspace), m_state(state), m_studio(session)
{}

// Looked up by a linear search on the action name.
const std::vector<std::pair<std::string, ServeActions::Handler>>& ServeActions::handlers()
{
    static const std::vector<std::pair<std::string, Handler>> kHandlers = {
        {"open", &ServeActions::open},   {"save", &ServeActions::save},
        {"place", &ServeActions::place}, {"select", &ServeActions::select},
        {"undo", &ServeActions::undo},   {"redo", &ServeActions::redo},
        {"tool", &ServeActions::tool},   {"end-tool", &ServeActions::endTool},
        {"page", &ServeActions::page},   {"interlace", &ServeActions::interlace},
        {"job", &ServeActions::jobFile}, {"save-package", &ServeActions::savePackage}};
    return kHandlers;
}

void ServeActions::run(uint64_t jobId, const json& request)
{
    // A request that is not an object has action "", which no handler matches, giving "unknown
    // action ".
    const std::string action = request.is_object() ? request.value("action", "") : "";
    json result = json::object();
    // Stays the outcome when no handler, study action or depth action claims the name.
    gxv::Status done = gxv::Status::failure("unknown action " + action);
    const auto& table = handlers();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == action; });
    // Clears refusals left over from before, so only this action's refusals are counted below.
    gxv_fault::FileGate::takeRefused();
    // json::exception is caught before std::exception, from which it derives, so malformed
    // requests get their own message.
    try {
        if (it != table.end())
            done = (this->*(it->second))(request, result);
        else if (auto studied = m_studio.run(action, request, result))
            done = std::move(*studied);
        else if (auto depth = DepthActions::run(m_session, m_workspace, action, request, result))
            done = std::move(*depth);
    } catch (const json::exception& e) {
        // A malformed request from the page; the module was not called with it.
        done = gxv::Status::failure(std::string("malformed request: ") + e.what());
    } catch (const std::exception& e) {
        // The worker must outlive any one failed action: the page goes on with the document.
        done = gxv::Status::failure(e.what());
    }
    // The gate refused a file outside the workspace (a document's package, a remembered
    // output): the action did not do what was asked, and the message names the file.
    const std::vector<std::string> refused = gxv_fault::FileGate::takeRefused();
    // Only the first refused file is named, relative to the workspace root: "/other/a.vxv" under
    // root "/ws" reads "../other/a.vxv".
    if (!refused.empty()) {
        done = gxv::Status::failure(std::string(action == "open"
                                                    ? "the document names a file outside the workspace"
                                                    : "a file outside the workspace was refused") +
                                    ": " +
                                    fs::absolute(refused.front())
                                        .lexically_normal()
                                        .lexically_relative(m_workspace.root())
                                        .generic_string());
    }
    if (m_jobEnds)
        m_jobEnds();
    // Published after every job, failed ones included, so the page sees whatever the action
    // changed before it failed.
    publishDocument();
    m_state.endJob(jobId, done.isOk(), done ? std::string() : m_workspace.withWorkspaceNames(done.reason()),
                   std::move(result));
}

gxv::Status ServeActions::script(const std::vector<std::string>& lines)
{
    const gxv::Status ran = ScriptCommand::runLines(m_session, lines);
    if (ran)
        return ran;
    // "line 1 (open): why" names a script line the page never wrote.
    std::string error = ran.reason();
    const size_t reason = error.find("): ");
    if (error.rfind("line ", 0) == 0 && reason != std::string::npos)
        error.erase(0, reason + 3);
    return ran.reworded(std::move(error));
}

gxv::Expected<fs::path> ServeActions::fileOf(const json& request, const char* key) const
{
    // A missing key, a non-string value and an empty string all give "no <key> given".
    if (!request.contains(key) || !request[key].is_string() || request[key].get<std::string>().empty())
        return gxv::Status::failure(std::string("no ") + key + " given");
    return m_workspace.resolve(request[key].get<std::string>());
}

AObject* ServeActions::objectAt(int number) const
{
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    // 0, negative numbers and numbers past the count give nullptr.
    if (number < 1 || number > objects.GetCount())
        return nullptr;
    return static_cast<AObject*>(objects.GetAt(number - 1));
}

gxv::Expected<AVXImage*> ServeActions::selectedImage() const
{
    ASelection* selection = m_session.view().getSelection();
    // The first 3D image in selection order is used; other selected objects are skipped.
    for (int i = 0; i < selection->numberOfSelected(); ++i)
        if (auto* image = dynamic_cast<AVXImage*>(selection->getSelectedChild(i)))
            return image;
    return gxv::Status::failure("select a 3D image first");
}

gxv::Status ServeActions::open(const json& request, json&)
{
    const auto file = fileOf(request, "path");
    return file ? script({"open " + quoted(file->string())}) : file.status();
}

gxv::Status ServeActions::save(const json& request, json& result)
{
    const auto file = fileOf(request, "path");
    if (!file)
        return file.status();
    // The download name is set only after the save succeeded.
    if (gxv::Status saved = script({"save " + quoted(file->string())}); !saved)
        return saved;
    result["download"] = m_workspace.nameOf(*file);
    return gxv::Status::ok();
}

gxv::Status ServeActions::place(const json& request, json&)
{
    if (!request.contains("paths") || !request["paths"].is_array() || request["paths"].empty())
        return gxv::Status::failure("no pictures given");
    // Objects added by this action are those numbered from before + 1 to after.
    const int before = m_session.document().getDatabase(0)->getChildren().GetCount();
    // Everything placed at once comes back with one Undo.
    AUndoList& history = m_session.document().getUndoList();
    history.beginStep("Place");
    struct StepEnd {
        AUndoList& history;
        // Ends the undo step on every return, including the early failure returns in the loop.
        ~StepEnd() { history.endStep(); }
    } stepEnd{history};
    std::string line = "place";
    for (const json& name : request["paths"]) {
        const auto file = m_workspace.resolve(name.is_string() ? name.get<std::string>() : "");
        if (!file)
            return file.status();
        // Packages are imported one at a time as they come; other files are gathered into one
        // place line. ["a.png", "b.vxv", "c.jpg"] imports b.vxv, then runs `place "a.png"
        // "c.jpg"`.
        const bool isPackage = file->extension() == ".vxv";
        if (gxv::Status imported = isPackage ? script({"import " + quoted(file->string())}) : gxv::Status();
            !imported)
            return imported;
        if (!isPackage)
            line += " " + quoted(file->string());
    }
    // When every path was a package, no place line is run.
    if (gxv::Status placed = line != "place" ? script({line}) : gxv::Status(); !placed)
        return placed;
    const int after = m_session.document().getDatabase(0)->getChildren().GetCount();
    if (request.contains("at"))
        m_studio.setDown(before + 1, request["at"]);
    // What was placed is selected, as after an import in the editor.
    std::string select = "select";
    // Selects every new number; when nothing was added the selection is cleared instead.
    for (int number = before + 1; number <= after; ++number)
        select += " " + std::to_string(number);
    return script({after > before ? select : "select none"});
}

gxv::Status ServeActions::select(const json& request, json&)
{
    std::string line = "select";
    // A non-integer entry makes get<int> throw, which run reports as a malformed request. An
    // absent or empty list clears the selection.
    for (const json& number : request.value("objects", json::array()))
        line += " " + std::to_string(number.get<int>());
    if (gxv::Status selected = script({line == "select" ? "select none" : line}); !selected)
        return selected;
    // The current tool is told after the selection has changed, so it can follow it.
    if (ATool* current = m_session.tools().getCurrentTool())
        current->onSelectionChange();
    return gxv::Status::ok();
}

gxv::Status ServeActions::undo(const json&, json&)
{
    return script({"undo"});
}

gxv::Status ServeActions::redo(const json&, json&)
{
    return script({"redo"});
}

gxv::Status ServeActions::tool(const json& request, json&)
{
    // An unknown or missing name is refused before the current tool is ended.
    const auto it = toolChoices().find(request.value("name", ""));
    if (it == toolChoices().end())
        return gxv::Status::failure("no such tool: " + request.value("name", ""));
    // The current tool ends even when the new one then fails to start, which leaves no tool
    // current.
    m_session.tools().endCurrentTool();
    if (!it->second.staysCurrent)
        return m_session.runTool(it->second.className);
    // A tool that stays current must both be found and start on the selection before its page
    // opens.
    ATool* chosen = m_session.tools().getToolByName(it->second.className);
    if (!chosen || !m_session.tools().startTool(chosen))
        return gxv::Status::failure(std::string(it->second.className) + " cannot edit the selection");
    ToolPages::open(*chosen);
    return gxv::Status::ok();
}

gxv::Status ServeActions::endTool(const json&, json&)
{
    m_session.tools().endCurrentTool();
    return gxv::Status::ok();
}

gxv::Status ServeActions::page(const json& request, json&)
{
    ATool* current = m_session.tools().getCurrentTool();
    if (!current)
        return gxv::Status::failure("no tool page is open");
    // The request is forwarded whole to the current tool's page.
    return ToolPages::act(*current, request);
}

gxv::Status ServeActions::interlace(const json& request, json& result)
{
    const auto image = selectedImage();
    // The image is checked first, so "select a 3D image first" wins over a missing output.
    const auto file = image ? fileOf(request, "output") : image.status();
    if (!file)
        return file.status();
    AVXProductionParams params;
    (*image)->getProductionParams(params);
    const std::string failed = AString::loadString(vxres::kFailedToInterlace).str();
    // Unusable production parameters are refused before any interlacing starts, with the same
    // prefix as an interlace failure.
    if (const gxv::Status usable = params.usable(); !usable)
        return gxv::Status::failure(failed + ": " + usable.reason());
    AProgressReporter progress(1, 1, "Interlacing: ");
    if (!(*image)->interlaceToTIFF(AFilePath(file->string().c_str()), 0.0, &progress)) {
        const std::string why = (*image)->getLastErrorText();
        // The image's error text is appended only when it has one.
        return HostText::stopped(progress, failed + (why.empty() ? "" : ": " + why));
    }
    result["download"] = m_workspace.nameOf(*file);
    return gxv::Status::ok();
}

gxv::Status ServeActions::jobFile(const json& request, json& result)
{
    const auto image = selectedImage();
    const auto file = image ? fileOf(request, "output") : image.status();
    if (!file)
        return file.status();
    AFilePath target(file->string().c_str());
    AProgressReporter progress(1, 1, "Job file: ");
    // The failure names the job file by its workspace name.
    if (!(*image)->saveAsVXP(target, &progress))
        return HostText::stopped(progress, "Failed to write the job file " + m_workspace.nameOf(*file));
    result["download"] = m_workspace.nameOf(*file);
    return gxv::Status::ok();
}

gxv::Status ServeActions::savePackage(const json& request, json& result)
{
    const auto selected = selectedImage();
    const auto folder = selected ? fileOf(request, "folder") : selected.status();
    if (!folder)
        return folder.status();
    AVXImage* image = *selected;
    const std::string name = image->getName().str();
    // Each folder on the way is made beneath the workspace: a link swapped in is not followed.
    std::error_code ec;
    fs::path made = m_workspace.root();
    // The workspace name of folder/name is walked part by part from the root, so "out/Cat" creates
    // root/out, then root/out/Cat. After the first error the remaining parts are skipped.
    for (const fs::path& part : fs::path(m_workspace.nameOf(*folder / name)))
        if (!ec)
            gxv_fault::gatedCreateDirectory(made /= part, ec);
    const fs::path vxv = *folder / name / (name + ".vxv");
    AProgressReporter progress(1, 1, "Saving: ");
    // A folder error stops the save before saveAs is called.
    if (ec || !image->saveAs(AFilePath(vxv.string().c_str()), &progress))
        return HostText::stopped(progress,
                                 "Unable to write view package to disk: " + m_workspace.nameOf(vxv));
    // The package is recorded before the job file is written, so a failed job file still tells
    // where the package went.
    result["package"] = m_workspace.nameOf(vxv);
    // A package is a folder of files; what the browser downloads is all of them in one job file.
    const fs::path job = *folder / name / (name + ".vxp");
    AFilePath jobPath(job.string().c_str());
    AProgressReporter gathering(1, 1, "Job file: ");
    if (!image->saveAsVXP(jobPath, &gathering))
        return HostText::stopped(gathering, "Failed to write the job file " + m_workspace.nameOf(job));
    result["download"] = m_workspace.nameOf(job);
    return gxv::Status::ok();
}

std::string ServeActions::framePng(int number, int member, int frame, int size) const
{
    // member indexes a composition's children from 0; any index out of range, or a composition
    // member that is not a 3D image, gives an empty answer.
    AObject* object = objectAt(number);
    if (auto* composition = dynamic_cast<AVXComposition*>(object))
        object =
            member >= 0 && member < composition->getChildCount() ? composition->getChildAt(member) : nullptr;
    const ABitmap* bitmap = nullptr;
    // frame indexes from 0. A plain bitmap has only frame 0, and any other object gives no bitmap.
    if (auto* image = dynamic_cast<AVXImage*>(object))
        bitmap = frame >= 0 && frame < image->getNumberOfFrames() ? image->getFrame(frame) : nullptr;
    else if (frame == 0)
        bitmap = dynamic_cast<ABitmap*>(object);
    const HTOBitmap* raster = bitmap ? bitmap->getFinalHTOBmp() : nullptr;
    // An empty string means there is nothing to show, the same as a PNG that failed to encode.
    return raster ? PreviewImage::framePng(*raster, size) : std::string();
}

gxv::Expected<std::string> ServeActions::lensPng(int number, double angle, int size,
                                                 const std::function<bool()>& stop,
                                                 vx_doz::PrintRegion* loupe)
{
    // The object number is 1-based, as in objectAt.
    auto* image = dynamic_cast<AVXImage*>(objectAt(number));
    if (!image)
        return gxv::Status::failure("no 3D image number " + std::to_string(number));
    AVXProductionParams params;
    image->getProductionParams(params);
    if (gxv::Status usable = params.usable(); !usable)
        return usable;
    // The rows come from the module's row-by-row interlace, the one the host's own output
    // uses: the preview sees exactly the rows the print will have, and makes no file. Like that
    // output, it first writes frames edited since the last save into the image's package.
    if (!image->prepareGetInterlaceImage())
        return gxv::Status::failure(image->getLastErrorText());
    struct Done {
        AVXImage* image;
        // Pairs every successful prepareGetInterlaceImage with doneGetInterlaceImage, on every
        // return below.
        ~Done() { image->doneGetInterlaceImage(); }
    } done{image};
    const int width = image->getInterlaceWidth();
    // Each call reads one full-width row y into rgb at width*3 bytes, and fails when the image
    // then has error text.
    PreviewImage::PrintRows rows{width, image->getInterlaceHeight(), [image, width](int y, uint8_t* rgb) {
                                     image->readInterlaceData(ARect(0, y, width, y + 1), rgb, width * 3);
                                     return image->getLastErrorText().empty();
                                 }};
    // A PNG that cannot be encoded comes back empty, which the callers take for no picture.
    if (!loupe)
        return PreviewImage::lensPng(
            rows, {params.m_dpi, params.m_lpi, params.m_rotate != 0, image->getNumberOfFrames()}, angle, size,
            stop);
    // With a loupe region the rows are cut by cutLoupe rather than looked at through the sheet.
    const gxv::Expected<vx_doz::LensPicture> picture = vx_doz::cutLoupe(rows, *loupe, size, stop);
    if (!picture)
        return picture.status();
    return PreviewImage::rgbPng(picture->width, picture->height, picture->rgb.data());
}

void ServeActions::publishDocument()
{
    // The whole document is described again on every call; nothing is diffed.
    m_state.setDocument(describeDocument());
}

json ServeActions::describeObject(int number, AObject& object) const
{
    json described = {{"number", number},
                      {"class", object.getClassName().str()},
                      {"name", object.getName().str()},
                      {"selected", m_session.view().getSelection()->isSelected(&object)},
                      {"box", StudioActions::boxOf(object)},
                      {"locked", object.isLocked()},
                      {"hidden", object.hasObjectFlag(kObjHidden)}};
    if (auto* image = dynamic_cast<AVXImage*>(&object)) {
        described["frames"] = image->getNumberOfFrames();
        described["currentFrame"] = image->getCurrentFrame();
        described["depth"] = image->getDepth();
        const fs::path file = image->getFilePath().str();
        // package is given only when the image's file resolves back inside the workspace.
        if (!file.empty() && m_workspace.resolve(m_workspace.nameOf(file)))
            described["package"] = m_workspace.nameOf(file);
        AVXProductionParams params;
        image->getProductionParams(params);
        described["print"] = {{"width", params.m_width},
                              {"dpi", params.m_dpi},
                              {"lpi", params.m_lpi},
                              {"rotate", params.m_rotate != 0},
                              {"flip", params.m_horizontalFlip != 0}};
    }
    if (auto* composition = dynamic_cast<AVXComposition*>(&object)) {
        json members = json::array();
        for (int i = 0; i < composition->getChildCount(); ++i) {
            auto* member = dynamic_cast<AVXImage*>(composition->getChildAt(i));
            // Only 3D image members are listed; each keeps its child index so framePng can still
            // find it after the sort.
            if (member)
                members.push_back({{"member", i},
                                   {"name", member->getName().str()},
                                   {"depth", member->getDepth()},
                                   {"frames", member->getNumberOfFrames()}});
        }
        // Nearest first, as the eye meets them: a positive depth lies behind the print.
        std::stable_sort(members.begin(), members.end(), [](const json& a, const json& b) {
            // Ascending depth, with stable_sort keeping child order among equals: depths 2, -1, 2
            // list member 1, then member 0, then member 2.
            return a["depth"].get<double>() < b["depth"].get<double>();
        });
        described["members"] = std::move(members);
    }
    return described;
}

json ServeActions::describeDocument() const
{
    json objects = json::array();
    const AObList& children = m_session.document().getDatabase(0)->getChildren();
    // Objects are numbered i + 1, matching objectAt, so the page can send these numbers back.
    for (int i = 0; i < children.GetCount(); ++i)
        objects.push_back(describeObject(i + 1, *static_cast<AObject*>(children.GetAt(i))));
    AUndoList& history = m_session.document().getUndoList();
    ATool* current = m_session.tools().getCurrentTool();
    // tool and page are null when no tool is current.
    return {{"objects", std::move(objects)},
            {"canUndo", history.canUndo()},
            {"canRedo", history.canRedo()},
            {"unit", StudioActions::unitOf(m_session.document())},
            {"tool", current ? json(current->getClassName().str()) : json(nullptr)},
            {"page", current ? ToolPages::describe(*current) : json(nullptr)}};
}
