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
    const std::string action = request.is_object() ? request.value("action", "") : "";
    json result = json::object();
    std::string error;
    bool ok = false;
    const auto& table = handlers();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == action; });
    gxv_fault::FileGate::takeRefused();
    try {
        if (it != table.end())
            ok = (this->*(it->second))(request, result, error);
        else if (const auto studied = m_studio.run(action, request, result, error))
            ok = *studied;
        else if (const auto depth = DepthActions::run(m_session, m_workspace, action, request, result, error))
            ok = *depth;
        else
            error = "unknown action " + action;
    } catch (const json::exception& e) {
        // A malformed request from the page; the module was not called with it.
        ok = false;
        error = std::string("malformed request: ") + e.what();
    } catch (const std::exception& e) {
        // The worker must outlive any one failed action: the page goes on with the document.
        ok = false;
        error = e.what();
    }
    // The gate refused a file outside the workspace (a document's package, a remembered
    // output): the action did not do what was asked, and the message names the file.
    const std::vector<std::string> refused = gxv_fault::FileGate::takeRefused();
    if (!refused.empty()) {
        ok = false;
        error = std::string(action == "open" ? "the document names a file outside the workspace"
                                             : "a file outside the workspace was refused") +
                ": " +
                fs::absolute(refused.front())
                    .lexically_normal()
                    .lexically_relative(m_workspace.root())
                    .generic_string();
    }
    if (m_jobEnds)
        m_jobEnds();
    publishDocument();
    m_state.endJob(jobId, ok, ok ? std::string() : m_workspace.withWorkspaceNames(error), std::move(result));
}

bool ServeActions::script(const std::vector<std::string>& lines, std::string& error)
{
    if (ScriptCommand::runLines(m_session, lines, error))
        return true;
    // "line 1 (open): why" names a script line the page never wrote.
    const size_t reason = error.find("): ");
    if (error.rfind("line ", 0) == 0 && reason != std::string::npos)
        error.erase(0, reason + 3);
    return false;
}

std::optional<fs::path> ServeActions::fileOf(const json& request, const char* key, std::string& error) const
{
    if (!request.contains(key) || !request[key].is_string() || request[key].get<std::string>().empty()) {
        error = std::string("no ") + key + " given";
        return std::nullopt;
    }
    return m_workspace.resolve(request[key].get<std::string>(), error);
}

AObject* ServeActions::objectAt(int number) const
{
    const AObList& objects = m_session.document().getDatabase(0)->getChildren();
    if (number < 1 || number > objects.GetCount())
        return nullptr;
    return static_cast<AObject*>(objects.GetAt(number - 1));
}

AVXImage* ServeActions::selectedImage(std::string& error) const
{
    ASelection* selection = m_session.view().getSelection();
    for (int i = 0; i < selection->numberOfSelected(); ++i)
        if (auto* image = dynamic_cast<AVXImage*>(selection->getSelectedChild(i)))
            return image;
    error = "select a 3D image first";
    return nullptr;
}

bool ServeActions::open(const json& request, json&, std::string& error)
{
    const auto file = fileOf(request, "path", error);
    return file && script({"open " + quoted(file->string())}, error);
}

bool ServeActions::save(const json& request, json& result, std::string& error)
{
    const auto file = fileOf(request, "path", error);
    if (!file || !script({"save " + quoted(file->string())}, error))
        return false;
    result["download"] = m_workspace.nameOf(*file);
    return true;
}

bool ServeActions::place(const json& request, json&, std::string& error)
{
    if (!request.contains("paths") || !request["paths"].is_array() || request["paths"].empty()) {
        error = "no pictures given";
        return false;
    }
    const int before = m_session.document().getDatabase(0)->getChildren().GetCount();
    // Everything placed at once comes back with one Undo.
    AUndoList& history = m_session.document().getUndoList();
    history.beginStep("Place");
    struct StepEnd {
        AUndoList& history;
        ~StepEnd() { history.endStep(); }
    } stepEnd{history};
    std::string line = "place";
    for (const json& name : request["paths"]) {
        const auto file = m_workspace.resolve(name.is_string() ? name.get<std::string>() : "", error);
        if (!file)
            return false;
        const bool isPackage = file->extension() == ".vxv";
        if (isPackage && !script({"import " + quoted(file->string())}, error))
            return false;
        if (!isPackage)
            line += " " + quoted(file->string());
    }
    if (line != "place" && !script({line}, error))
        return false;
    const int after = m_session.document().getDatabase(0)->getChildren().GetCount();
    if (request.contains("at"))
        m_studio.setDown(before + 1, request["at"]);
    // What was placed is selected, as after an import in the editor.
    std::string select = "select";
    for (int number = before + 1; number <= after; ++number)
        select += " " + std::to_string(number);
    return script({after > before ? select : "select none"}, error);
}

bool ServeActions::select(const json& request, json&, std::string& error)
{
    std::string line = "select";
    for (const json& number : request.value("objects", json::array()))
        line += " " + std::to_string(number.get<int>());
    if (!script({line == "select" ? "select none" : line}, error))
        return false;
    if (ATool* current = m_session.tools().getCurrentTool())
        current->onSelectionChange();
    return true;
}

bool ServeActions::undo(const json&, json&, std::string& error)
{
    return script({"undo"}, error);
}

bool ServeActions::redo(const json&, json&, std::string& error)
{
    return script({"redo"}, error);
}

bool ServeActions::tool(const json& request, json&, std::string& error)
{
    const auto it = toolChoices().find(request.value("name", ""));
    if (it == toolChoices().end()) {
        error = "no such tool: " + request.value("name", "");
        return false;
    }
    m_session.tools().endCurrentTool();
    if (!it->second.staysCurrent)
        return HostText::passed(m_session.runTool(it->second.className), error);
    ATool* chosen = m_session.tools().getToolByName(it->second.className);
    if (!chosen || !m_session.tools().startTool(chosen)) {
        error = std::string(it->second.className) + " cannot edit the selection";
        return false;
    }
    ToolPages::open(*chosen);
    return true;
}

bool ServeActions::endTool(const json&, json&, std::string&)
{
    m_session.tools().endCurrentTool();
    return true;
}

bool ServeActions::page(const json& request, json&, std::string& error)
{
    ATool* current = m_session.tools().getCurrentTool();
    if (!current) {
        error = "no tool page is open";
        return false;
    }
    return ToolPages::act(*current, request, error);
}

bool ServeActions::interlace(const json& request, json& result, std::string& error)
{
    AVXImage* image = selectedImage(error);
    const auto file = image ? fileOf(request, "output", error) : std::nullopt;
    if (!file)
        return false;
    AVXProductionParams params;
    image->getProductionParams(params);
    const std::string failed = AString::loadString(vxres::kFailedToInterlace).str();
    if (const gxv::Status usable = params.usable(); !usable) {
        error = failed + ": " + usable.reason();
        return false;
    }
    std::string why;
    AProgressReporter progress(1, 1, "Interlacing: ");
    if (!image->interlaceToTIFF(AFilePath(file->string().c_str()), 0.0, &progress)) {
        why = image->getLastErrorText();
        error = HostText::stopped(progress, failed + (why.empty() ? "" : ": " + why)).reason();
        return false;
    }
    result["download"] = m_workspace.nameOf(*file);
    return true;
}

bool ServeActions::jobFile(const json& request, json& result, std::string& error)
{
    AVXImage* image = selectedImage(error);
    const auto file = image ? fileOf(request, "output", error) : std::nullopt;
    if (!file)
        return false;
    AFilePath target(file->string().c_str());
    AProgressReporter progress(1, 1, "Job file: ");
    if (!image->saveAsVXP(target, &progress)) {
        error =
            HostText::stopped(progress, "Failed to write the job file " + m_workspace.nameOf(*file)).reason();
        return false;
    }
    result["download"] = m_workspace.nameOf(*file);
    return true;
}

bool ServeActions::savePackage(const json& request, json& result, std::string& error)
{
    AVXImage* image = selectedImage(error);
    const auto folder = image ? fileOf(request, "folder", error) : std::nullopt;
    if (!folder)
        return false;
    const std::string name = image->getName().str();
    // Each folder on the way is made beneath the workspace: a link swapped in is not followed.
    std::error_code ec;
    fs::path made = m_workspace.root();
    for (const fs::path& part : fs::path(m_workspace.nameOf(*folder / name)))
        if (!ec)
            gxv_fault::gatedCreateDirectory(made /= part, ec);
    const fs::path vxv = *folder / name / (name + ".vxv");
    AProgressReporter progress(1, 1, "Saving: ");
    if (ec || !image->saveAs(AFilePath(vxv.string().c_str()), &progress)) {
        error =
            HostText::stopped(progress, "Unable to write view package to disk: " + m_workspace.nameOf(vxv))
                .reason();
        return false;
    }
    result["package"] = m_workspace.nameOf(vxv);
    // A package is a folder of files; what the browser downloads is all of them in one job file.
    const fs::path job = *folder / name / (name + ".vxp");
    AFilePath jobPath(job.string().c_str());
    AProgressReporter gathering(1, 1, "Job file: ");
    if (!image->saveAsVXP(jobPath, &gathering)) {
        error =
            HostText::stopped(gathering, "Failed to write the job file " + m_workspace.nameOf(job)).reason();
        return false;
    }
    result["download"] = m_workspace.nameOf(job);
    return true;
}

std::string ServeActions::framePng(int number, int member, int frame, int size) const
{
    AObject* object = objectAt(number);
    if (auto* composition = dynamic_cast<AVXComposition*>(object))
        object =
            member >= 0 && member < composition->getChildCount() ? composition->getChildAt(member) : nullptr;
    const ABitmap* bitmap = nullptr;
    if (auto* image = dynamic_cast<AVXImage*>(object))
        bitmap = frame >= 0 && frame < image->getNumberOfFrames() ? image->getFrame(frame) : nullptr;
    else if (frame == 0)
        bitmap = dynamic_cast<ABitmap*>(object);
    const HTOBitmap* raster = bitmap ? bitmap->getFinalHTOBmp() : nullptr;
    return raster ? PreviewImage::framePng(*raster, size) : std::string();
}

std::string ServeActions::lensPng(int number, double angle, int size, const std::function<bool()>& stop,
                                  std::string& error, vx_doz::PrintRegion* loupe)
{
    auto* image = dynamic_cast<AVXImage*>(objectAt(number));
    if (!image) {
        error = "no 3D image number " + std::to_string(number);
        return {};
    }
    AVXProductionParams params;
    image->getProductionParams(params);
    if (const gxv::Status usable = params.usable(); !usable) {
        error = usable.reason();
        return {};
    }
    // The rows come from the module's row-by-row interlace, the one the host's own output
    // uses: the preview sees exactly the rows the print will have, and makes no file. Like that
    // output, it first writes frames edited since the last save into the image's package.
    if (!image->prepareGetInterlaceImage()) {
        error = image->getLastErrorText();
        return {};
    }
    struct Done {
        AVXImage* image;
        ~Done() { image->doneGetInterlaceImage(); }
    } done{image};
    const int width = image->getInterlaceWidth();
    PreviewImage::PrintRows rows{width, image->getInterlaceHeight(), [image, width](int y, uint8_t* rgb) {
                                     image->readInterlaceData(ARect(0, y, width, y + 1), rgb, width * 3);
                                     return image->getLastErrorText().empty();
                                 }};
    if (loupe) {
        vx_doz::LensPicture picture;
        return vx_doz::cutLoupe(rows, *loupe, size, stop, picture, error)
                   ? PreviewImage::rgbPng(picture.width, picture.height, picture.rgb.data())
                   : std::string();
    }
    return PreviewImage::lensPng(
        rows, {params.m_dpi, params.m_lpi, params.m_rotate != 0, image->getNumberOfFrames()}, angle, size,
        stop, error);
}

void ServeActions::publishDocument()
{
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
        std::string unused;
        if (!file.empty() && m_workspace.resolve(m_workspace.nameOf(file), unused))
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
            if (member)
                members.push_back({{"member", i},
                                   {"name", member->getName().str()},
                                   {"depth", member->getDepth()},
                                   {"frames", member->getNumberOfFrames()}});
        }
        // Nearest first, as the eye meets them: a positive depth lies behind the print.
        std::stable_sort(members.begin(), members.end(), [](const json& a, const json& b) {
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
    for (int i = 0; i < children.GetCount(); ++i)
        objects.push_back(describeObject(i + 1, *static_cast<AObject*>(children.GetAt(i))));
    AUndoList& history = m_session.document().getUndoList();
    ATool* current = m_session.tools().getCurrentTool();
    return {{"objects", std::move(objects)},
            {"canUndo", history.canUndo()},
            {"canRedo", history.canRedo()},
            {"unit", StudioActions::unitOf(m_session.document())},
            {"tool", current ? json(current->getClassName().str()) : json(nullptr)},
            {"page", current ? ToolPages::describe(*current) : json(nullptr)}};
}
