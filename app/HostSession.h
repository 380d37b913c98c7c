// HostSession: what one run of gxhost sets up before any command runs: the module loaded from
// beside the executable (or from --module) with its classes known to the host by name, the
// console progress bar (Ctrl-C cancels), a responder that answers every dialog, message box and
// file picker from the command's options, and one document with an active view.
#pragma once

#include "host/APlugInModule.h"
#include "host/AConsoleProgress.h"
#include "host/ADocView.h"
#include "host/ADocument.h"
#include "mfc/CScriptedResponder.h"

#include <memory>
#include <string>

class ARoot;

class HostSession {
public:
    HostSession();
    ~HostSession();

    // Loads the module and registers its classes; false with a reason in error.
    bool open(const std::string& modulePath, std::string& error);
    const APlugInModule& module() const { return *m_module; }

    // Makes an object of a registered class; null with a reason in error.
    std::unique_ptr<ARoot> create(const char* className, std::string& error) const;

    CScriptedResponder& responder() { return m_responder; }
    ADocument& document() { return *m_document; }
    ADocView& view() { return *m_view; }

    // The last message the module showed with the stop icon, or empty.
    std::string lastErrorMessage() const;

    // The module file that sits beside the running executable.
    static std::string defaultModulePath();

private:
    std::unique_ptr<APlugInModule> m_module;
    bool m_registered = false;
    AConsoleProgress m_progress;
    AScopedProgressSink m_progressScope;
    CScriptedResponder m_responder;
    std::unique_ptr<ADocument> m_document;
    std::unique_ptr<ADocView> m_view;
};
