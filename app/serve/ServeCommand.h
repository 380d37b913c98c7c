// gxhost serve: the module in a web browser. A local web server shows a page that drives one
// document through the same host layer as the command line; the module's dialogs, message
// boxes and file choices are asked in the page. See WebServer for who may connect.
#pragma once

#include "HostCommand.h"

#include <csignal>
#include <cstddef>
#include <string>

class Workspace;

class ServeCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

private:
    // Makes the workspace the current folder and its scratch folder the temporary one; the
    // reason when it cannot.
    static std::string enterWorkspace(const Workspace& workspace);
    // Serves the page until the server stops or one of stopSignals (blocked) comes.
    int serve(HostSession& session, const Workspace& workspace, const sigset_t& stopSignals);

    std::string m_workspace = ".";
    int m_port = 0;
    bool m_noOpen = false;
    std::size_t m_maxUploadMegabytes = 256;
};
