// gxhost serve: the module in a web browser. A local web server shows a page that drives one
// document through the same host layer as the command line; the module's dialogs, message
// boxes and file choices are asked in the page. See WebServer for who may connect.
#pragma once

#include "HostCommand.h"

#include <cstddef>
#include <string>

class ServeCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

private:
    std::string m_workspace = ".";
    int m_port = 0;
    bool m_noOpen = false;
    std::size_t m_maxUploadMegabytes = 256;
};
