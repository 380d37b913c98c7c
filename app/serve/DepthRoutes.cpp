/*
 * Registers GET /api/depth-view, which answers with one view of a picture and its depth map as a
 * PNG. The query is checked on the HTTP thread: the settings, both names, and both files'
 * identities on disk. Reading and rendering are then posted to the ModuleWorker, and the HTTP
 * thread waits a bounded time for the result. A Cache shared by every request to the route keeps
 * the last preview, keyed by both files' identity and the size, so trying new depths on the same
 * pair only renders. A file uploaded again under the same name gets a new key.
 */
#include "serve/DepthRoutes.h"

#include "serve/DepthActions.h"
#include "serve/ModuleWorker.h"
#include "serve/PreviewImage.h"
#include "serve/Workspace.h"
#include "serve/ServeReply.h"

#include "tools/ADepthPreview.h"

#include "host/model/ABitmap.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using json = nlohmann::json;

namespace {

// When the wait runs out the page is told to retry, but the posted work still runs later and can
// still fill the cache.
constexpr auto kPreviewWait = std::chrono::seconds(60);
// Used when size is missing, not a number, zero or negative.
constexpr int kDefaultSize = 384;
constexpr int kLargestSize = 1024;

using serve_reply::fail;

// The files' names and what they are on disk now: a file uploaded again under its name is read
// again.
gxv::Expected<std::string> fileKey(const Workspace& workspace, const std::string& name)
{
    // The key reads name|inode|size|mtime, for example "a.png|42|5000|17.250", so a replaced file
    // with the same name still differs.
    const auto fd = workspace.openToRead(name);
    if (!fd)
        return fd.status();
    struct stat about = {};
    // The descriptor is closed before the result is tested, so a failed fstat does not leak it.
    const bool seen = ::fstat(*fd, &about) == 0;
    ::close(*fd);
    if (!seen)
        return gxv::Status::failure(name + " cannot be examined");
    return name + "|" + std::to_string(about.st_ino) + "|" + std::to_string(about.st_size) + "|" +
           std::to_string(about.st_mtim.tv_sec) + "." + std::to_string(about.st_mtim.tv_nsec);
}

// The query's settings as a request's: numbers where the text is one, the text where not (to
// be refused with the reason).
json settingsRequest(const httplib::Request& request)
{
    // The whole text must parse: "2.5" becomes 2.5, while "2.5in" or "" stay text, which
    // settingsOf then refuses with the text quoted. strtod's "nan" and "inf" become numbers that
    // numberOf refuses as not finite.
    json settings = json::object();
    for (const char* key : {"near", "far", "views", "smooth"}) {
        if (!request.has_param(key))
            continue;
        const std::string text = request.get_param_value(key);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        settings[key] = !text.empty() && end && *end == '\0' ? json(value) : json(text);
    }
    // Only "1" counts as black being near; any other value, or none, is false.
    settings["black"] = request.get_param_value("black") == "1";
    return settings;
}

// The last preview made: a page tries many depths on one picture and map.
struct Cache {
    // Guards key and preview, which requests to the route share through one Cache.
    std::mutex mutex;
    std::string key;
    std::shared_ptr<const ADepthPreview> preview;
};

// The preview of the picture and map named, from the cache when they are the last ones.
gxv::Expected<std::shared_ptr<const ADepthPreview>> previewOf(const Workspace& workspace, Cache& cache,
                                                              const std::string& key,
                                                              const std::string& pictureName,
                                                              const std::string& mapName, int size)
{
    {
        // Only the lookup and the store are under the lock; reading and scaling the files happen
        // outside it.
        std::lock_guard lock(cache.mutex);
        if (cache.key == key)
            return cache.preview;
    }
    const auto picturePath = workspace.resolve(pictureName);
    const auto mapPath = picturePath ? workspace.resolve(mapName) : picturePath;
    // Paths in the reason are rewritten as workspace names before the page sees them.
    if (!mapPath)
        return mapPath.status().reworded(workspace.withWorkspaceNames(mapPath.reason()));
    auto read = ADepthViewsCreateTool::readPictureAndMap(picturePath->string(), mapPath->string());
    if (!read)
        return read.status().reworded(workspace.withWorkspaceNames(read.reason()));
    auto made = ADepthPreview::make(*read->picture, *read->map, size > 0 ? size : kDefaultSize);
    if (!made)
        return made.status();
    // Shared ownership lets a caller keep rendering from this preview after a later request
    // replaces the cached one.
    std::shared_ptr<const ADepthPreview> preview = std::move(*made);
    std::lock_guard lock(cache.mutex);
    cache.key = key;
    cache.preview = preview;
    return preview;
}

}  // namespace

namespace DepthRoutes {

void add(httplib::Server& server, ModuleWorker& worker, const Workspace& workspace)
{
    // Held by shared_ptr in the handler's capture, so the cache lives as long as the route.
    auto cache = std::make_shared<Cache>();
    server.Get("/api/depth-view", [&worker, &workspace, cache](const httplib::Request& request,
                                                               httplib::Response& response) {
        // Settings are checked first, so a bad number is answered 400 without touching a file.
        const auto settings = DepthActions::settingsOf(settingsRequest(request));
        if (!settings)
            return fail(response, 400, settings.reason());
        const std::string pictureName = request.get_param_value("picture"),
                          mapName = request.get_param_value("map");
        if (pictureName.empty() || mapName.empty())
            return fail(response, 400, pictureName.empty() ? "choose a picture" : "choose a depth map");
        // A failure here means a file that cannot be opened or examined, answered 404; the map is
        // looked up only when the picture was found.
        const auto pictureKey = fileKey(workspace, pictureName);
        const auto mapKey = pictureKey ? fileKey(workspace, mapName) : pictureKey;
        if (!mapKey)
            return fail(response, 404, mapKey.reason());
        // A non-numeric view reads as 0.
        const int view = std::atoi(request.get_param_value("view").c_str());
        // "5000" becomes 1024 and "-3" becomes 0, which previewOf turns into the default size.
        const int size = std::clamp(std::atoi(request.get_param_value("size").c_str()), 0, kLargestSize);
        const std::string key = *pictureKey + "\n" + *mapKey + "\n" + std::to_string(size);
        // The lambda captures copies of the key, the names and the settings, so the queued work
        // still has them after this handler has returned on a timeout.
        auto made = worker.call([&workspace, cache, key, pictureName, mapName, size, view, s = *settings] {
            const auto preview = previewOf(workspace, *cache, key, pictureName, mapName, size);
            const auto rgb = preview ? (*preview)->render(s, view) : preview.status();
            if (!rgb)
                return std::make_pair(std::string(), rgb.reason());
            return std::make_pair(
                PreviewImage::rgbPng((*preview)->width(), (*preview)->height(), rgb->data()), std::string());
        });
        if (made.wait_for(kPreviewWait) != std::future_status::ready)
            return fail(response, 503, "the module is busy; try again");
        const auto [png, why] = made.get();
        // An empty PNG with no reason means the pixels were rendered but could not be encoded.
        if (png.empty())
            return fail(response, 422, why.empty() ? "the view could not be made" : why);
        // The same URL can name a file whose contents have changed, so the browser must not reuse
        // an answer.
        response.set_header("Cache-Control", "no-store");
        response.set_content(png, "image/png");
    });
}

}  // namespace DepthRoutes
