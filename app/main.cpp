// gxhost: the command-line host. It parses options, loads the module and hands each command to
// the module's classes; the work itself lives in the module and the platform layers.
#include "HostSession.h"
#include "ComposeCommand.h"
#include "DemoCommand.h"
#include "MotionViewCommand.h"
#include "PackageCommands.h"
#include "PitchTestCommand.h"
#include "ScriptCommand.h"
#include "serve/ServeCommand.h"

#include "host/core/ARoot.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace {

const char* kindName(int32_t kind)
{
    switch (kind) {
    case kExportObjectClass:
        return "object";
    case kExportTool:
        return "tool";
    case kExportImportFilter:
        return "import filter";
    case kExportExportFilter:
        return "export filter";
    default:
        return "?";
    }
}

void printExportList(const APlugInModule& module)
{
    std::cout << "Module " << module.path() << " registers " << module.registrations().size()
              << " classes:\n";
    for (const APlugInExportEntry* row : module.registrations()) {
        std::cout << "  " << kindName(row->kind) << "\t" << row->className;
        if (row->editToolClassName)
            std::cout << "\t(edit tool " << row->editToolClassName << ")";
        std::cout << "\n";
    }
}

}  // namespace

namespace {

int runCommand(int argc, char** argv);

}  // namespace

// Whatever a command meets that no check foresaw ends it with its reason, never with an abort
// that would leave working copies in the temporary folder.
int main(int argc, char** argv)
{
    try {
        return runCommand(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "gxhost: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "gxhost: an unexpected error ended the command\n";
    }
    return 1;
}

namespace {

int runCommand(int argc, char** argv)
{
    CLI::App app{"gxhost: command-line host for the gxvximage lenticular module"};
    app.require_subcommand(1);
    std::string modulePath = HostSession::defaultModulePath();
    app.add_option("--module", modulePath, "Path of the module to load")->capture_default_str();

    auto* list = app.add_subcommand("list", "Print the classes the module registers");

    PitchTestCommand pitchTest;
    pitchTest.addTo(app);
    PackageCommands packageCommands;
    packageCommands.addTo(app);
    MotionViewCommand motionView;
    motionView.addTo(app);
    DemoCommand demo;
    demo.addTo(app);
    ScriptCommand script;
    script.addTo(app);
    ComposeCommand compose;
    compose.addTo(app);
    ServeCommand serve;
    serve.addTo(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
    }

    HostSession session;
    std::string error;
    if (!session.open(modulePath, error)) {
        std::cerr << "gxhost: " << error << "\n";
        return 1;
    }
    if (serve.wasChosen())
        return serve.run(session);
    if (compose.wasChosen())
        return compose.run(session);
    if (script.wasChosen())
        return script.run(session);
    if (demo.wasChosen())
        return demo.run(session);
    if (motionView.wasChosen())
        return motionView.run(session);
    if (packageCommands.wasChosen())
        return packageCommands.run(session);
    if (pitchTest.wasChosen())
        return pitchTest.run(session);
    if (list->parsed()) {
        printExportList(session.module());
        return 0;
    }
    return 0;
}

}  // namespace
