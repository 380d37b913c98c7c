/*
 * Turns a "depth-views" request into a 3D image package in the workspace. settingsOf reads and
 * range-checks the numbers, filesOf resolves the picture, the map and the folder, and makeImage
 * reads the pair, checks that the map suits the picture and the print, and renders the views.
 * makePackage then writes the package under folder/name, imports it through the script commands
 * and selects it. The order matters: settings are checked before files, files before the name, and
 * the name before any pixels are read, so a bad request costs no rendering.
 */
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

// A number of the request under key, or fallback when it is not given; the reason when it is
// given and not a finite number within low and high.
gxv::Status numberOf(const json& request, const char* key, const char* what, double low, double high,
                     double& value)
{
    // An absent key leaves value as the caller set it, so the caller's default stands and the
    // result is still ok.
    if (!request.contains(key))
        return gxv::Status::ok();
    const json& given = request[key];
    // Refuses strings, booleans, NaN, infinities and out-of-range numbers alike; for example
    // smooth = -1 fails against a low of 0.
    if (!given.is_number() || !std::isfinite(given.get<double>()) || given.get<double>() < low ||
        given.get<double>() > high) {
        std::ostringstream range;
        // An infinite low (near and far) means there is no range to state, so the reason reads,
        // for example, `the near depth is not a number: "abc"`.
        if (std::isfinite(low))
            range << " from " << low << " to " << high;
        return gxv::Status::failure(std::string("the ") + what + " is not a number" + range.str() + ": " +
                                    given.dump());
    }
    // value is written only when the number passed every check.
    value = given.get<double>();
    return gxv::Status::ok();
}

// std::quoted wraps the text in double quotes and escapes any quote or backslash inside it, so a
// path with spaces stays one argument of a script line.
std::string quoted(const std::string& text)
{
    std::ostringstream out;
    out << std::quoted(text);
    return out.str();
}

gxv::Expected<fs::path> fileOf(const Workspace& workspace, const json& request, const char* key,
                               const char* what)
{
    // A missing key, a non-string value and an empty string all give the same "choose ..." reason.
    const std::string name =
        request.contains(key) && request[key].is_string() ? request[key].get<std::string>() : "";
    if (name.empty())
        return gxv::Status::failure(std::string("choose ") + what);
    // Whether the name is acceptable within the workspace is decided by resolve, and its failure
    // is returned unchanged.
    return workspace.resolve(name);
}

// The three files a request names, each checked in turn so the first missing one is told.
struct Files {
    fs::path picture, map, folder;
};
gxv::Expected<Files> filesOf(const Workspace& workspace, const json& request)
{
    const auto picture = fileOf(workspace, request, "picture", "a picture");
    // Once one lookup fails, its failed Expected is carried forward in place of the later lookups,
    // so the reason returned is that of the first file missing.
    const auto map = picture ? fileOf(workspace, request, "map", "a depth map") : picture;
    const auto folder = map ? fileOf(workspace, request, "folder", "a folder") : map;
    if (!folder)
        return folder.status();
    return Files{*picture, *map, *folder};
}

// The new views of the picture as a 3D image, its print as the tool's settings dialog proposes
// it: the picture's own width. The progress begins once the inputs are read and found usable.
gxv::Expected<std::unique_ptr<AVXImage>> makeImage(const Files& files,
                                                   const ADepthViewsCreateTool::Settings& settings,
                                                   const std::string& name,
                                                   std::optional<AProgressReporter>& progress)
{
    gxv::Expected<ADepthViewsCreateTool::PictureAndMap> read =
        ADepthViewsCreateTool::readPictureAndMap(files.picture.string(), files.map.string());
    if (!read)
        return read.status();
    const ABitmap &picture = *read->picture, &map = *read->map;
    if (std::string error = ADepthViewsCreateTool::whyNotDepthMap(picture, map); !error.empty())
        return gxv::Status::failure(std::move(error));
    // The picture's bounding-box width is passed to setPrint as the print's width in inches, and
    // is handed to the renderer as well.
    const double widthInches = picture.getBoundingBox().Width();
    AVXProductionParams params;
    params.setPrint(widthInches, settings.printerDpi, settings.lensLpi, false);
    if (std::string error = params.whyUnusable(); !error.empty())
        return gxv::Status::failure(std::move(error));
    // The reporter is made only after every check has passed, so a refused request reports no
    // progress. makePackage dereferences it after a successful return, which is always preceded by
    // this emplace.
    progress.emplace(1, 1, "Depth views: ");
    return ADepthViewsCreateTool::makeImage(picture, map, settings, widthInches, name, &*progress);
}

gxv::Status makePackage(HostSession& session, const Workspace& workspace, const json& request, json& result)
{
    // A settings failure takes the place of the files, so one test below covers both.
    const auto settings = DepthActions::settingsOf(request);
    const auto files = settings ? filesOf(workspace, request) : settings.status();
    if (!files)
        return files.status();
    std::string name = request.value("name", "");
    // An empty name is refused even when the check itself finds nothing wrong; the reason then
    // ends without ": why".
    if (std::string why = HostChecks::packageName()(name); !why.empty() || name.empty())
        return gxv::Status::failure("the package cannot be named \"" + name + "\"" +
                                    (why.empty() ? "" : ": " + why));
    const fs::path target = files->folder / name;
    std::error_code ec;
    // An error while testing existence is also refused, so an unreadable folder is never written
    // into.
    if (fs::exists(target, ec) || ec)
        return gxv::Status::failure("a package named " + name + " already exists in " +
                                    workspace.nameOf(files->folder) + "/");
    std::optional<AProgressReporter> progress;
    auto image = makeImage(*files, *settings, name, progress);
    if (!image)
        return image.status();
    // keep is called only after the .vxv has been written, so every early return below leaves made
    // without it.
    HostChecks::MadeFolders made;
    const fs::path vxv = target / (name + ".vxv");
    if (gxv::Status folders = made.make(target); !folders)
        return folders;
    if (!(*image)->saveAs(AFilePath(vxv.string().c_str()), &*progress))
        return HostText::stopped(*progress, "Unable to write view package to disk: " + workspace.nameOf(vxv));
    made.keep();
    // The package is recorded before the import, so a failed import still tells the page where the
    // package was written.
    result["package"] = workspace.nameOf(vxv);
    // The new 3D image joins the document, selected, to be looked at through the lens and printed.
    if (gxv::Status imported = ScriptCommand::runLines(session, {"import " + quoted(vxv.string())});
        !imported)
        return imported;
    // Objects are numbered from 1 in database 0's children, so the count after the import is the
    // number of the last object, taken as the image just imported.
    const int count = session.document().getDatabase(0)->getChildren().GetCount();
    return ScriptCommand::runLines(session, {"select " + std::to_string(count)});
}

}  // namespace

namespace DepthActions {

// Starts from the Settings defaults and overwrites only what the request gives.
gxv::Expected<ADepthViewsCreateTool::Settings> settingsOf(const json& request)
{
    ADepthViewsCreateTool::Settings settings;
    // views and smooth are ints in Settings but are read as doubles, because numberOf works on
    // doubles; they are truncated afterwards.
    double views = settings.views, smooth = settings.smoothPixels;
    // Depths beyond any lens's reach are refused where their pixels are placed, with the reason.
    constexpr double kAny = std::numeric_limits<double>::infinity();
    // Every numberOf call in the braces runs before the loop starts, so all valid values are
    // written; the loop then returns the first failure in the order near, far, views, smooth.
    for (const gxv::Status& given :
         {numberOf(request, "near", "near depth", -kAny, kAny, settings.nearDepth),
          numberOf(request, "far", "far depth", -kAny, kAny, settings.farDepth),
          numberOf(request, "views", "number of views", Limits::kMinViews, Limits::kMaxViews, views),
          numberOf(request, "smooth", "smoothing", 0, Limits::kMaxSmooth, smooth)})
        if (!given)
            return given;
    // Truncation: views 7.9 becomes 7, smooth 2.5 becomes 2.
    settings.views = int(views);
    settings.smoothPixels = int(smooth);
    // A non-boolean "black" makes json's value() throw a type error rather than return a failure.
    settings.blackIsNear = request.value("black", false);
    return settings;
}

std::optional<gxv::Status> run(HostSession& session, const Workspace& workspace, const std::string& action,
                               const json& request, json& result)
{
    // nullopt tells the caller that the action is not this module's, so it can try elsewhere.
    if (action != "depth-views")
        return std::nullopt;
    return makePackage(session, workspace, request, result);
}

}  // namespace DepthActions
