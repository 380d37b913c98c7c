#include "serve/WebServer.h"

#include "serve/DepthRoutes.h"
#include "serve/ModuleWorker.h"
#include "serve/ServeActions.h"
#include "serve/ServeState.h"
#include "serve/StudioRoutes.h"
#include "serve/WebAssets.h"
#include "serve/Workspace.h"
#include "serve/ServeReply.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Requests served at once: a page's parallel requests and pictures waiting for the module. A
// connection between requests holds none of them.
constexpr size_t kThreads = 32;
// A connection that has not sent a request's headers by then is dropped, as is one whose body
// pauses that long in all (a little longer for each kSlowestBody bytes it sent).
constexpr auto kRequestSeconds = std::chrono::seconds(3);
constexpr size_t kSlowestBody = 64u << 10;
// The page's requests other than uploads are small JSON objects.
constexpr size_t kLargestSmallBody = 64u << 10;
const char* const kSecurityPolicy =
    "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; script-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
constexpr auto kPictureWait = std::chrono::seconds(30);
constexpr int kDefaultPreviewSize = 512;
// Each pixel of a lens preview costs print rows; a screen never needs more.
constexpr int kLargestLensPreview = 2048;

using serve_reply::fail;

void reply(httplib::Response& response, const json& body)
{
    response.set_header("Cache-Control", "no-store");
    response.set_content(body.dump(), "application/json");
}

// Headers every answer carries: no other page may frame, embed or script this one, and
// nothing but the page's own files is kept by the browser.
void secure(httplib::Response& response)
{
    static const std::pair<const char*, const char*> kHeaders[] = {
        {"Content-Security-Policy", kSecurityPolicy},
        {"X-Frame-Options", "DENY"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"}};
    for (const auto& [name, value] : kHeaders) {
        response.headers.erase(name);
        response.set_header(name, value);
    }
    if (!response.has_header("Cache-Control"))
        response.set_header("Cache-Control", "no-store");
}

// A body the library does not bound by itself (one sent in chunks or compressed) may only go
// to a route that reads it with its own limit.
bool hasUnboundedBody(const httplib::Request& request)
{
    return request.has_header("Transfer-Encoding") || request.has_header("Content-Encoding");
}

// The request's body as JSON, read up to kLargestSmallBody whatever its transfer encoding;
// nothing (and the response filled) when it is larger or no JSON object.
std::optional<json> bodyOf(const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader)
{
    if (request.is_multipart_form_data()) {
        fail(response, 415, "the request's body is not a JSON object");
        return std::nullopt;
    }
    std::string text;
    bool tooLarge = false;
    const bool whole = reader([&](const char* data, size_t length) {
        tooLarge = text.size() + length > kLargestSmallBody;
        if (!tooLarge)
            text.append(data, length);
        return !tooLarge;
    });
    if (tooLarge || response.status == 413) {
        fail(response, 413,
             "the request's body is larger than " + std::to_string(kLargestSmallBody >> 10) + " KB");
        return std::nullopt;
    }
    if (!whole) {
        fail(response, 400, "the request's body did not arrive whole");
        return std::nullopt;
    }
    json body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        fail(response, 400, "the request's body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

int intParam(const httplib::Request& request, const char* name, int fallback)
{
    if (!request.has_param(name))
        return fallback;
    const std::string text = request.get_param_value(name);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0' && !text.empty() && value >= -1000000 && value <= 1000000 ? int(value)
                                                                                         : fallback;
}

}  // namespace

WebServer::WebServer(const Options& options, const Workspace& workspace, ServeState& state,
                     ModuleWorker& worker, ServeActions& actions)
    : m_options(options), m_workspace(workspace), m_state(state), m_worker(worker), m_actions(actions),
      m_server(kThreads, kRequestSeconds, kSlowestBody)
{
    m_server.set_read_timeout(kRequestSeconds);
    m_server.set_payload_max_length(options.maxUpload);
    m_server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            fail(response, 500, "the request could not be served");
        });
}

WebServer::~WebServer() = default;

gxv::Status WebServer::bind()
{
    m_port = m_options.port == 0 ? m_server.bind_to_any_port("127.0.0.1")
                                 : (m_server.bind_to_port("127.0.0.1", m_options.port) ? m_options.port : -1);
    if (m_port <= 0)
        return gxv::Status::failure("cannot listen on 127.0.0.1:" + std::to_string(m_options.port));
    m_server.widenBacklog();
    m_guard = std::make_unique<RequestGuard>(m_port);
    addRoutes();
    return gxv::Status::ok();
}

std::string WebServer::address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_guard->token();
}

void WebServer::serve()
{
    m_server.listen_after_bind();
}

void WebServer::stop()
{
    m_server.shutDown();
}

void WebServer::addRoutes()
{
    m_server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        std::string refused =
            m_guard->check(request.get_header_value("Host"), request.get_header_value("Origin"),
                           request.has_param("token") ? request.get_param_value("token") : std::string(),
                           request.get_header_value("Cookie"));
        // Two Host headers may be read differently by a proxy and by this server.
        if (refused.empty() && request.get_header_value_count("Host") > 1)
            refused =
                "a request names one host, not " + std::to_string(request.get_header_value_count("Host"));
        if (refused.empty() && hasUnboundedBody(request) && !m_limitedBodies.count(request.path)) {
            fail(response, 411, "this request's body must come with its length");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (refused.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        fail(response, 403, refused);
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server.set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& response) { secure(response); });
    m_server.Get(R"(/([a-z]*\.(html|js|css))?)", [this](const httplib::Request& request,
                                                        httplib::Response& response) {
        const std::string name = request.matches[1].str().empty() ? "index.html" : request.matches[1].str();
        const WebAsset* asset = findWebAsset(name);
        if (!asset)
            return fail(response, 404, "no such page");
        // The page keeps the secret as a cookie only this server's pages send back.
        response.set_header("Set-Cookie", std::string(RequestGuard::kCookieName) + "=" + m_guard->token() +
                                              "; Path=/; HttpOnly; SameSite=Strict");
        // The page itself carries the secret's cookie; its scripts and styles may be kept.
        response.set_header("Cache-Control", name == "index.html" ? "no-store" : "no-cache");
        response.set_content(reinterpret_cast<const char*>(asset->data), asset->size, asset->contentType);
    });
    m_server.Get("/api/state", [this](const httplib::Request& request, httplib::Response& response) {
        // Answered at once: a page waiting for a change asks again, holding nothing meanwhile.
        const uint64_t seen = std::strtoull(request.get_param_value("since").c_str(), nullptr, 10);
        reply(response, seen == 0 ? m_state.snapshot() : m_state.changedSince(seen));
    });
    addJobRoutes();
    addFileRoutes();
    addPreviewRoutes();
    StudioRoutes::add(m_server, m_worker, m_actions);
    DepthRoutes::add(m_server, m_worker, m_workspace);
}

void WebServer::postSmall(const std::string& path, httplib::Server::HandlerWithContentReader handler)
{
    m_limitedBodies.insert(path);
    m_server.Post(path, std::move(handler));
}

void WebServer::addJobRoutes()
{
    postSmall("/api/action", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
        auto body = bodyOf(request, response, reader);
        if (!body)
            return;
        if (m_state.isJobRunning())
            return fail(response, 409, "the module is still busy with the last action");
        const uint64_t job = m_state.nextJobId();
        m_state.beginJob(job, body->value("action", ""));
        m_worker.post([this, job, request = std::move(*body)] { m_actions.run(job, request); });
        reply(response, {{"job", job}});
    });
    postSmall("/api/answer", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
        auto body = bodyOf(request, response, reader);
        if (!body)
            return;
        const json id = body->value("id", json(nullptr));
        if (!id.is_number_unsigned() ||
            !m_state.answer(id.get<uint64_t>(), body->value("answer", json(nullptr))))
            return fail(response, 409, "that question is no longer asked");
        reply(response, {{"ok", true}});
    });
    postSmall("/api/cancel", [this](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& reader) {
        auto body = bodyOf(request, response, reader);
        if (!body)
            return;
        // The page names the job it saw running, so a late Cancel cannot stop the next one.
        const json job = body->value("job", json(nullptr));
        const auto id =
            job.is_number_unsigned() ? std::optional<uint64_t>(job.get<uint64_t>()) : std::nullopt;
        if (!m_state.requestCancel(id))
            return fail(response, 409, "that job is no longer running");
        reply(response, {{"ok", true}});
    });
}

void WebServer::addFileRoutes()
{
    m_server.Get("/api/files", [this](const httplib::Request& request, httplib::Response& response) {
        const auto entries = m_workspace.list(request.get_param_value("folder"));
        if (!entries)
            return fail(response, 403, entries.reason());
        reply(response, {{"entries", *entries}});
    });
    m_server.Get("/api/download", [this](const httplib::Request& request, httplib::Response& response) {
        download(request, response);
    });
    m_limitedBodies.insert("/api/upload");
    m_server.Post("/api/upload",
                  [this](const httplib::Request& request, httplib::Response& response,
                         const httplib::ContentReader& reader) { upload(request, response, reader); });
}

void WebServer::download(const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.get_param_value("path");
    const auto file = m_workspace.resolve(name);
    if (!file)
        return fail(response, 403, file.reason());
    // Served from the descriptor the gate opened: what was checked is what is sent.
    const auto opened = m_workspace.openToRead(name);
    if (!opened)
        return fail(response, opened.reason().find("leads out") != std::string::npos ? 403 : 404,
                    opened.reason());
    const int fd = *opened;
    auto in = std::shared_ptr<int>(new int(fd), [](int* f) { ::close(*f), delete f; });
    const off_t size = ::lseek(fd, 0, SEEK_END);
    response.set_header("Content-Disposition", "attachment; filename=\"" + file->filename().string() + "\"");
    response.set_content_provider(size_t(std::max<off_t>(size, 0)), "application/octet-stream",
                                  [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                      std::vector<char> chunk(std::min<size_t>(length, 1 << 20));
                                      const ssize_t got =
                                          ::pread(*in, chunk.data(), chunk.size(), off_t(offset));
                                      return got > 0 && sink.write(chunk.data(), size_t(got));
                                  });
}

void WebServer::upload(const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader)
{
    if (!request.is_multipart_form_data())
        return fail(response, 400, "an upload sends its files as multipart form data");
    const std::string folder = request.get_param_value("folder");
    // Each file is written as it arrives, under a new name that takes the place of the
    // target only when the whole upload has come.
    std::vector<std::pair<std::string, Workspace::NewFile>> files;
    std::string error;
    size_t received = 0;
    const bool whole = reader(
        [&](const httplib::MultipartFormData& part) {
            // Only a plain name is taken from the browser; the folder is the page's choice.
            const std::string name = fs::path(part.filename).filename().string();
            if (name.empty() || name == "." || name == "..") {
                error = "an uploaded file needs a name";
                return false;
            }
            const std::string target = (folder.empty() ? "" : folder + "/") + name;
            auto made = m_workspace.create(target);
            if (!made) {
                error = made.reason();
                return false;
            }
            files.emplace_back(target, std::move(*made));
            return true;
        },
        [&](const char* data, size_t length) {
            received += length;
            if (received > m_options.maxUpload)
                return false;
            if (!files.back().second.write(data, length))
                error = "cannot write " + files.back().first + " into the workspace";
            return error.empty();
        });
    if (received > m_options.maxUpload || response.status == 413)
        return fail(response, 413,
                    "the upload is larger than " + std::to_string(m_options.maxUpload >> 20) + " MB");
    if (!error.empty())
        return fail(response, error.rfind("cannot write", 0) == 0 ? 500 : 403, error);
    if (!whole || files.empty())
        return fail(response, 400, "the upload did not arrive whole");
    json saved = json::array();
    for (auto& [name, file] : files) {
        if (!file.commit())
            return fail(response, 500, "cannot write " + name + " into the workspace");
        saved.push_back(fs::path(name).lexically_normal().generic_string());
    }
    reply(response, {{"saved", saved}});
}

bool WebServer::cachedPicture(const std::string& key, const std::function<gxv::Expected<std::string>()>& make,
                              httplib::Response& response, const std::function<void()>& onQueued)
{
    std::shared_future<Picture> made;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_cacheMutex);
        generation = m_state.documentGeneration();
        if (m_cachedGeneration != generation) {
            m_pictures.clear();
            m_making.clear();
            m_cachedGeneration = generation;
        }
        const auto it = m_pictures.find(key);
        if (it != m_pictures.end()) {
            response.set_content(it->second, "image/png");
            return true;
        }
        // Many requests for one picture (several pages, a page's retries) share one making.
        auto making = m_making.find(key);
        if (making == m_making.end()) {
            if (onQueued)
                onQueued();
            // The work keeps its own copy: a request that stops waiting must not leave it dangling.
            making =
                m_making
                    .emplace(key, m_worker
                                      .call([make] {
                                          gxv::Expected<std::string> png = make();
                                          return Picture{png ? std::move(*png) : std::string(), png.reason()};
                                      })
                                      .share())
                    .first;
        }
        made = making->second;
    }
    if (made.wait_for(kPictureWait) != std::future_status::ready) {
        fail(response, 503, "the module is busy; try again");
        return false;
    }
    const Picture& picture = made.get();
    {
        std::lock_guard lock(m_cacheMutex);
        if (m_cachedGeneration == generation) {
            const auto making = m_making.find(key);
            if (making != m_making.end() && making->second.valid() && &making->second.get() == &picture)
                m_making.erase(making);
            if (!picture.png.empty())
                m_pictures[key] = picture.png;
        }
    }
    if (picture.png.empty()) {
        fail(response, 404, picture.error.empty() ? "no such picture" : picture.error);
        return false;
    }
    response.set_content(picture.png, "image/png");
    return true;
}

void WebServer::addPreviewRoutes()
{
    m_server.Get("/api/preview", [this](const httplib::Request& request, httplib::Response& response) {
        const int number = intParam(request, "object", 0), member = intParam(request, "member", -1);
        const int frame = intParam(request, "frame", 0),
                  size = intParam(request, "size", kDefaultPreviewSize);
        const std::string key = "frame " + std::to_string(number) + " " + std::to_string(member) + " " +
                                std::to_string(frame) + " " + std::to_string(size);
        cachedPicture(
            key,
            [=, &actions = m_actions]() -> gxv::Expected<std::string> {
                return actions.framePng(number, member, frame, size);
            },
            response);
    });
    m_server.Get("/api/lens", [this](const httplib::Request& request, httplib::Response& response) {
        const int number = intParam(request, "object", 0);
        const int size = std::clamp(intParam(request, "size", kDefaultPreviewSize), 16, kLargestLensPreview);
        const int percent = std::clamp(intParam(request, "angle", 0), -100, 100);
        const double angle = percent / 100.0;
        const std::string key =
            "lens " + std::to_string(number) + " " + std::to_string(percent) + " " + std::to_string(size);
        // A slider dragged asks for many angles; only the newest is still looked at, and the
        // user's own work waiting behind a preview goes first. The work may run after this
        // server is gone, so it holds only what outlives the server.
        auto ticket = std::make_shared<std::atomic<uint64_t>>(0);
        auto stop = [newest = m_lensTicket, ticket, &state = m_state] {
            return ticket->load() != newest->load() || state.isJobRunning();
        };
        if (m_state.isJobRunning())
            return fail(response, 503, "the module is busy; the preview follows when it is done");
        if (request.has_param("loupe"))
            return StudioRoutes::loupe(request, response, m_worker, m_actions,
                                       [&state = m_state] { return state.isJobRunning(); });
        auto make = [=, &actions = m_actions] { return actions.lensPng(number, angle, size, stop); };
        cachedPicture(key, make, response, [&] { *ticket = ++*m_lensTicket; });
    });
}
