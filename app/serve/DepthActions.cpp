#include "serve/DepthActions.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"
#include "ScriptCommand.h"
#include "serve/Workspace.h"

#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "ui/ADepthViewsOptionsDlg.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/progress/AProgressReporter.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using Limits = ADepthViewsOptionsDlg;

// A number of the request under key, or fallback when it is not given; false with the reason
// when it is given and not a finite number within low and high.
bool numberOf(const json& request, const char* key, const char* what, double low, double high, double& value,
              std::string& error)
{
    if (!request.contains(key))
        return true;
    const json& given = request[key];
    if (!given.is_number() || !std::isfinite(given.get<double>()) || given.get<double>() < low ||
        given.get<double>() > high) {
        std::ostringstream range;
        if (std::isfinite(low))
            range << " from " << low << " to " << high;
        error = std::string("the ") + what + " is not a number" + range.str() + ": " + given.dump();
        return false;
    }
    value = given.get<double>();
    return true;
}

std::string quoted(const std::string& text)
{
    std::ostringstream out;
    out << std::quoted(text);
    return out.str();
}

std::optional<fs::path> fileOf(const Workspace& workspace, const json& request, const char* key,
                               const char* what, std::string& error)
{
    const std::string name =
        request.contains(key) && request[key].is_string() ? request[key].get<std::string>() : "";
    if (name.empty()) {
        error = std::string("choose ") + what;
        return std::nullopt;
    }
    return workspace.resolve(name, error);
}

bool makePackage(HostSession& session, const Workspace& workspace, const json& request, json& result,
                 std::string& error)
{
    const auto settings = DepthActions::settingsOf(request, error);
    const auto picturePath =
        settings ? fileOf(workspace, request, "picture", "a picture", error) : std::nullopt;
    const auto mapPath = picturePath ? fileOf(workspace, request, "map", "a depth map", error) : std::nullopt;
    const auto folder = mapPath ? fileOf(workspace, request, "folder", "a folder", error) : std::nullopt;
    if (!folder)
        return false;
    std::string name = request.value("name", "");
    if (std::string why = HostChecks::packageName()(name); !why.empty() || name.empty()) {
        error = "the package cannot be named \"" + name + "\"" + (why.empty() ? "" : ": " + why);
        return false;
    }
    const fs::path target = *folder / name;
    std::error_code ec;
    if (fs::exists(target, ec) || ec) {
        error = "a package named " + name + " already exists in " + workspace.nameOf(*folder) + "/";
        return false;
    }
    std::unique_ptr<ABitmap> picture, map;
    if (!ADepthViewsCreateTool::readPictureAndMap(picturePath->string(), mapPath->string(), picture, map,
                                                  error))
        return false;
    if (error = ADepthViewsCreateTool::whyNotDepthMap(*picture, *map); !error.empty())
        return false;
    // The print as the tool's settings dialog proposes it: the picture's own width.
    const double widthInches = picture->getBoundingBox().Width();
    AVXProductionParams params;
    params.setPrint(widthInches, settings->printerDpi, settings->lensLpi, false);
    if (error = params.whyUnusable(); !error.empty())
        return false;
    AProgressReporter progress(1, 1, "Depth views: ");
    std::unique_ptr<AVXImage> image(
        ADepthViewsCreateTool::makeImage(*picture, *map, *settings, widthInches, name, &progress, error));
    picture.reset();
    map.reset();
    if (!image) {
        error = HostText::stopped(progress, error).reason();
        return false;
    }
    HostChecks::MadeFolders made;
    const fs::path vxv = target / (name + ".vxv");
    if (!HostText::passed(made.make(target), error))
        return false;
    if (!image->saveAs(AFilePath(vxv.string().c_str()), &progress)) {
        error = HostText::stopped(progress, "Unable to write view package to disk: " + workspace.nameOf(vxv))
                    .reason();
        return false;
    }
    made.keep();
    result["package"] = workspace.nameOf(vxv);
    // The new 3D image joins the document, selected, to be looked at through the lens and printed.
    if (!ScriptCommand::runLines(session, {"import " + quoted(vxv.string())}, error))
        return false;
    const int count = session.document().getDatabase(0)->getChildren().GetCount();
    return ScriptCommand::runLines(session, {"select " + std::to_string(count)}, error);
}

}  // namespace

namespace DepthActions {

std::optional<ADepthViewsCreateTool::Settings> settingsOf(const json& request, std::string& error)
{
    ADepthViewsCreateTool::Settings settings;
    double views = settings.views, smooth = settings.smoothPixels;
    // Depths beyond any lens's reach are refused where their pixels are placed, with the reason.
    constexpr double kAny = std::numeric_limits<double>::infinity();
    if (!numberOf(request, "near", "near depth", -kAny, kAny, settings.nearDepth, error) ||
        !numberOf(request, "far", "far depth", -kAny, kAny, settings.farDepth, error) ||
        !numberOf(request, "views", "number of views", Limits::kMinViews, Limits::kMaxViews, views, error) ||
        !numberOf(request, "smooth", "smoothing", 0, Limits::kMaxSmooth, smooth, error))
        return std::nullopt;
    settings.views = int(views);
    settings.smoothPixels = int(smooth);
    settings.blackIsNear = request.value("black", false);
    return settings;
}

std::optional<bool> run(HostSession& session, const Workspace& workspace, const std::string& action,
                        const json& request, json& result, std::string& error)
{
    if (action != "depth-views")
        return std::nullopt;
    return makePackage(session, workspace, request, result, error);
}

}  // namespace DepthActions
