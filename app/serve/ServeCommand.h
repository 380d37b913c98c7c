// gxhost serve: the module in a web browser. A local web server shows a page that drives one
// document through the same host layer as the command line; the module's dialogs, message
// boxes and file choices are asked in the page. See WebServer for who may connect.
#pragma once

#include <cstddef>
#include <string>

class HostSession;
namespace CLI {
class App;
}

class ServeCommand {
public:
    void addTo(CLI::App& app);
    bool wasChosen() const;
    int run(HostSession& session);

private:
    CLI::App* m_command = nullptr;
    std::string m_workspace = ".";
    int m_port = 0;
    bool m_noOpen = false;
    std::size_t m_maxUploadMegabytes = 256;
};
