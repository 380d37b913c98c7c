// One gxhost subcommand: it adds itself and its options to the command line, and runs when the
// user chose it.
#pragma once

class HostSession;
namespace CLI {
class App;
}

class HostCommand {
public:
    virtual ~HostCommand() = default;

    // Adds the subcommand and its options to app.
    virtual void addTo(CLI::App& app) = 0;
    // Whether the parsed command line chose this subcommand.
    virtual bool wasChosen() const;
    // 0 on success; 1 with the reason on stderr on failure.
    virtual int run(HostSession& session) = 0;

protected:
    CLI::App* m_command = nullptr;
};
