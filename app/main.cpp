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
#include "HostText.h"
#include "serve/ServeCommand.h"

#include "host/core/ARoot.h"
#include "host/formats/LibraryVersions.h"
#include "GxvVersion.h"
#include "status/Status.h"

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

std::string versionText()
{
    std::string text = "gxhost " GXV_VERSION;
    for (const LibraryVersions::Library& library : LibraryVersions::loaded())
        text += "\n" + library.name + " " + library.version;
    return text;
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
    } catch (...) {
        std::cerr << "gxhost: " << gxv::currentExceptionReason() << "\n";
    }
    return 1;
}

namespace {

int runCommand(int argc, char** argv)
{
    // Named here rather than from argv[0], so the help (and the manual page made from it) reads
    // the same wherever the program was started from.
    CLI::App app{"gxhost: command-line host for the gxvximage lenticular module", "gxhost"};
    app.require_subcommand(1);
    app.set_version_flag("--version", versionText,
                         "Print the version and those of the libraries it runs with");
    std::string modulePath;
    app.add_option("--module", modulePath,
                   "Path of the module to load (default: gxvximage.so beside gxhost, or else in "
                   "../lib/gxvximage/ from gxhost's folder)");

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
    // Set after the commands are added, which would otherwise each repeat it.
    app.footer("Exit status:\n"
               "  0  success\n"
               "  1  the command failed: the reason follows on stderr\n"
               "  2  bad arguments: the cause is printed on stderr");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        // What was typed may hold escape sequences: it is shown, not played.
        std::cerr << HostText::shownLines(e.what()) << "\nRun with --help for more information.\n";
        return 2;
    }

    if (modulePath.empty())
        modulePath = HostSession::defaultModulePath();
    HostSession session;
    if (const gxv::Status opened = session.open(modulePath); !opened) {
        std::cerr << "gxhost: " << opened.reason() << "\n";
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
