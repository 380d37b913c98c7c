// WebServer: gxhost serve's HTTP side. It listens on the loopback address, lets through only
// requests that RequestGuard accepts, serves the built-in page, and turns the page's requests
// into work for the module's worker (ServeActions), answers to the module's questions, and
// files of the workspace. A bad request gets an error status and a reason; the server goes on.
#pragma once

#include "serve/ConnectionServer.h"
#include "serve/RequestGuard.h"
#include "status/Expected.h"

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class ModuleWorker;
class ServeActions;
class ServeState;
class Workspace;

class WebServer {
public:
    struct Options {
        int port = 0;                        // 0: any free port
        std::size_t maxUpload = 256u << 20;  // bytes of one upload request
    };
    WebServer(const Options& options, const Workspace& workspace, ServeState& state, ModuleWorker& worker,
              ServeActions& actions);
    ~WebServer();

    // Binds the port, or says why it cannot.
    gxv::Status bind();
    // The address to open, secret included.
    std::string address() const;
    // Serves until stop() is called.
    void serve();
    void stop();

private:
    void addRoutes();
    // What the page asks of the module: an action, the answer to a question, a cancel.
    void addJobRoutes();
    void addFileRoutes();
    // A workspace file sent from the descriptor the gate opened.
    void download(const httplib::Request& request, httplib::Response& response);
    // Files written into the workspace as they arrive, each taking its name once all came.
    void upload(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& reader);
    void addPreviewRoutes();
    // A POST route whose body is read with the small limit, whatever its transfer encoding.
    void postSmall(const std::string& path, httplib::Server::HandlerWithContentReader handler);
    // A preview made on the worker, or from the cache when the document has not changed since.
    // onQueued is called when this request is the one that sets the making going.
    // An empty picture made is no picture, as a failure is.
    bool cachedPicture(const std::string& key, const std::function<gxv::Expected<std::string>()>& make,
                       httplib::Response& response, const std::function<void()>& onQueued = {});

    Options m_options;
    const Workspace& m_workspace;
    ServeState& m_state;
    ModuleWorker& m_worker;
    ServeActions& m_actions;
    ConnectionServer m_server;
    int m_port = 0;
    std::unique_ptr<RequestGuard> m_guard;
    // The routes that read their bodies with a limit of their own.
    std::set<std::string> m_limitedBodies;
    std::mutex m_cacheMutex;
    std::map<std::string, std::string> m_pictures;
    struct Picture {
        std::string png;
        std::string error;
    };
    std::map<std::string, std::shared_future<Picture>> m_making;  // by key, while being made
    uint64_t m_cachedGeneration = 0;
    // The newest lens preview asked for.
    std::shared_ptr<std::atomic<uint64_t>> m_lensTicket = std::make_shared<std::atomic<uint64_t>>(0);
};
