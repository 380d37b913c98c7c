/*
 * Serves the studio's pictures over HTTP: each route parses its query strictly, falling back to
 * defaults, asks the module's worker to draw through worker.call, and waits on the returned future
 * for at most 30 seconds. A timeout answers 503, an empty PNG 404 (500 for the page picture), and
 * a PNG goes out as image/png with no-store. The page picture and the loupe also report where they
 * were drawn as JSON in a header.
 */
#include "serve/StudioRoutes.h"

#include "serve/ModuleWorker.h"
#include "serve/ServeActions.h"
#include "serve/ServeReply.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

using json = nlohmann::json;

namespace {

constexpr auto kPictureWait = std::chrono::seconds(30);
constexpr double kDefaultZoom = 72.0;
// A loupe's side at most: a panel shows no more at 1:1.
constexpr int kLargestLoupe = 1024;

using serve_reply::fail;

int intOf(const httplib::Request& request, const char* name, int fallback)
{
    const std::string text = request.has_param(name) ? request.get_param_value(name) : std::string();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Only a whole decimal from 0 to 4096 is taken; "12x", "-1" and a missing or empty parameter
    // give fallback.
    return !text.empty() && end && *end == '\0' && value >= 0 && value <= 4096 ? int(value) : fallback;
}

// Waits for a picture made on the worker and sends it.
void sendPicture(std::future<std::string> made, httplib::Response& response)
{
    if (made.wait_for(kPictureWait) != std::future_status::ready)
        return fail(response, 503, "the module is busy; try again");
    const std::string png = made.get();
    if (png.empty())
        return fail(response, 404, "there is no such picture to draw");
    response.set_header("Cache-Control", "no-store");
    response.set_content(png, "image/png");
}

double zoomOf(const httplib::Request& request)
{
    if (!request.has_param("zoom"))
        return kDefaultZoom;
    const std::string text = request.get_param_value("zoom");
    char* end = nullptr;
    const double zoom = std::strtod(text.c_str(), &end);
    // An empty zoom parses as 0 and "2x" leaves end on the x; both, like anything above 2400, fall
    // back to 72 pixels per inch.
    return end && *end == '\0' && zoom > 0 && zoom <= 2400 ? zoom : kDefaultZoom;
}

}  // namespace

namespace StudioRoutes {

void add(httplib::Server& server, ModuleWorker& worker, ServeActions& actions)
{
    server.Get("/api/page",
               [&worker, &actions](const httplib::Request& request, httplib::Response& response) {
                   // PNG and area travel together out of one worker call, so the header describes
                   // the very picture sent.
                   struct Picture {
                       std::string png;
                       json drawn;
                   };
                   const double zoom = zoomOf(request);
                   // zoom is copied into the work; actions is held by reference, as the route
                   // itself holds it.
                   auto made = worker.call([&actions, zoom] {
                       Picture picture;
                       picture.png = actions.studio().pagePng(zoom, picture.drawn);
                       return picture;
                   });
                   if (made.wait_for(kPictureWait) != std::future_status::ready)
                       return fail(response, 503, "the module is busy; try again");
                   const Picture picture = made.get();
                   if (picture.png.empty())
                       return fail(response, 500, "the page picture could not be made");
                   // Where the picture lies in the document, so the page can outline objects over it.
                   response.set_header("X-Page-Drawn", picture.drawn.dump());
                   response.set_header("Cache-Control", "no-store");
                   response.set_content(picture.png, "image/png");
               });
    // A composite's views at a preview size, for its wiggle, or its anaglyph.
    server.Get("/api/wiggle",
               [&worker, &actions](const httplib::Request& request, httplib::Response& response) {
                   const int number = intOf(request, "object", 0), view = intOf(request, "view", 0);
                   // views defaults to 4; size defaults to 384 and is clamped to 16..1024 after
                   // intOf's own 0..4096 check.
                   const int views = intOf(request, "views", 4),
                             size = std::clamp(intOf(request, "size", 384), 16, 1024);
                   // Any value, even an empty one, asks for the anaglyph.
                   const bool anaglyph = request.has_param("anaglyph");
                   sendPicture(worker.call([=, &actions] {
                       return actions.studio().wigglePng(number, view, views, size, anaglyph);
                   }),
                               response);
               });
}

void loupe(const httplib::Request& request, httplib::Response& response, ModuleWorker& worker,
           ServeActions& actions, std::function<bool()> stop)
{
    vx_doz::PrintRegion region;
    int used = 0;
    const std::string text = request.get_param_value("loupe");
    // %n records how much was read without counting toward the four, so "1,2,3,4x" reads four
    // fields but uses 7 of 8 characters and is refused.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%n", &region.x, &region.y, &region.width, &region.height,
                    &used) != 4 ||
        used != int(text.size()))
        return fail(response, 400, "a loupe is x,y,width,height in print pixels");
    const int number = intOf(request, "object", 0);
    struct Cut {
        std::string png, error;
        vx_doz::PrintRegion region;
    };
    // mutable because lensPng writes through &region into the lambda's copy of region, which then
    // travels back in cut.
    auto made = worker.call([=, &actions, stop = std::move(stop)]() mutable {
        Cut cut;
        // Angle 0 and a size cap of 1024; the region read back may differ from the one asked, and
        // that is what X-Loupe reports.
        auto png = actions.lensPng(number, 0, kLargestLoupe, stop, &region);
        // The reason is read before the value is moved out.
        cut.error = png.reason();
        cut.png = png ? std::move(*png) : std::string();
        cut.region = region;
        return cut;
    });
    if (made.wait_for(kPictureWait) != std::future_status::ready)
        return fail(response, 503, "the module is busy; try again");
    const Cut cut = made.get();
    if (cut.png.empty())
        return fail(response, 404, cut.error.empty() ? "there is no such print to look at" : cut.error);
    response.set_header("X-Loupe", json{{"x", cut.region.x},
                                        {"y", cut.region.y},
                                        {"width", cut.region.width},
                                        {"height", cut.region.height}}
                                       .dump());
    response.set_header("Cache-Control", "no-store");
    response.set_content(cut.png, "image/png");
}

}  // namespace StudioRoutes
