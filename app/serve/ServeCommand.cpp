#include "serve/ServeCommand.h"

#include "HostSession.h"
#include "HostText.h"
#include "serve/BrowserResponder.h"
#include "serve/ModuleWorker.h"
#include "serve/ServeActions.h"
#include "serve/ServeState.h"
#include "serve/WebProgress.h"
#include "serve/WebServer.h"
#include "serve/Workspace.h"

#include "mfc/CResponder.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace {

void openInBrowser(const std::string& address)
{
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    pid_t child = 0;
    posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
}

}  // namespace

void ServeCommand::addTo(CLI::App& app)
{
    m_command = app.add_subcommand("serve", "Drive the module from a web browser on this computer");
    m_command->add_option("--workspace", m_workspace, "The folder the page may read and write")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    m_command->add_option("--port", m_port, "Port on 127.0.0.1 (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    m_command->add_flag("--no-open", m_noOpen, "Only print the address; do not open a browser");
    m_command->add_option("--max-upload", m_maxUploadMegabytes, "Largest upload in megabytes")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
}

int ServeCommand::run(HostSession& session)
{
    // Ctrl-C and kill stop the server in order: a thread waits for them, so that no handler
    // runs in the middle of the module's work. Blocked before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const Workspace workspace(m_workspace);
    if (!workspace.gate().isOpen())
        return HostText::fail("cannot open the workspace " + m_workspace);
    const std::string error = enterWorkspace(workspace);
    if (!error.empty())
        return HostText::fail(error);
    struct GateScope {
        explicit GateScope(const gxv_fault::FileGate& gate) { gxv_fault::FileGate::install(&gate); }
        ~GateScope() { gxv_fault::FileGate::install(nullptr); }
    } gateScope(workspace.gate());
    return serve(session, workspace, stopSignals);
}

std::string ServeCommand::enterWorkspace(const Workspace& workspace)
{
    // Names typed into the module's dialogs (a pitch test's file) land in the workspace, and
    // every file the server or the module opens while serving is opened through its gate.
    fs::current_path(workspace.root());
    // The module keeps working copies of packages in the temporary folder; while serving, that
    // is a folder of the workspace, the only place its files may be.
    const fs::path scratch = workspace.root() / Workspace::kScratchFolder;
    std::error_code ec;
    fs::create_directory(scratch, ec);
    if (fs::is_symlink(scratch, ec) || !fs::is_directory(scratch, ec))
        return "cannot make the folder " + std::string(Workspace::kScratchFolder) + " in the workspace";
    setenv("TMPDIR", scratch.c_str(), 1);
    return {};
}

int ServeCommand::serve(HostSession& session, const Workspace& workspace, const sigset_t& stopSignals)
{
    ServeState state;
    BrowserResponder responder(state, workspace);
    AfxResponderScope responderScope(responder);
    WebProgress progress(state);
    AScopedProgressSink progressScope(&progress);

    // The actions outlive the worker, which finishes what it runs before it goes.
    ServeActions actions(session, workspace, state);
    actions.whenJobEnds([&responder] { responder.showLeftRefusal(); });
    ModuleWorker worker;
    worker.post([&actions] { actions.publishDocument(); });
    WebServer::Options options;
    options.port = m_port;
    options.maxUpload = m_maxUploadMegabytes << 20;
    WebServer server(options, workspace, state, worker, actions);
    if (gxv::Status bound = server.bind(); !bound)
        return HostText::fail(bound);
    std::cout << "gxhost serve: workspace " << workspace.root().string() << "\n"
              << "gxhost serve: open " << server.address() << std::endl;
    if (!m_noOpen)
        openInBrowser(server.address());

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        state.requestCancel();
        state.shutDown();
        server.stop();
    });
    server.serve();
    // The server stopped on its own (not by a signal): wake the waiting thread.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    state.shutDown();
    return 0;
}
