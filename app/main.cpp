// gxhost: the command-line host. It parses options, loads the module and hands each command to
// the module's classes; the work itself lives in the module and the platform layers.
#include "HostSession.h"
#include "ComposeCommand.h"
#include "DemoCommand.h"
#include "DepthViewsCommand.h"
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
    PackageCommands packageCommands;
    MotionViewCommand motionView;
    DemoCommand demo;
    ScriptCommand script;
    ComposeCommand compose;
    ServeCommand serve;
    DepthViewsCommand depthViews;
    HostCommand* const commands[] = {&pitchTest, &packageCommands, &motionView, &demo,
                                     &script,    &compose,         &serve,      &depthViews};
    for (HostCommand* command : commands)
        command->addTo(app);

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
    for (HostCommand* command : commands)
        if (command->wasChosen())
            return command->run(session);
    if (list->parsed()) {
        printExportList(session.module());
        return 0;
    }
    return 0;
}

}  // namespace
