// HostSession: what one run of gxhost sets up before any command runs: the module loaded from
// beside the executable (or from --module) with its classes known to the host by name, the
// console progress bar (Ctrl-C cancels), a responder that answers every dialog, message box and
// file picker from the command's options, and one document with an active view.
#pragma once

#include "host/core/APlugInModule.h"
#include "host/progress/AConsoleProgress.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/tools/AToolEngine.h"
#include "mfc/CScriptedResponder.h"
#include "status/Expected.h"

#include <memory>
#include <optional>
#include <string>

class ARoot;
class AVXImage;

class HostSession {
public:
    HostSession();
    ~HostSession();

    // Loads the module and registers its classes.
    gxv::Status open(const std::string& modulePath);
    const APlugInModule& module() const { return *m_module; }

    // Makes an object of a registered class.
    gxv::Expected<std::unique_ptr<ARoot>> create(const char* className) const;

    // Loads the views package at vxvPath as a 3D image made by class name; a failure carries
    // the module's message (and the reason when it has one).
    gxv::Expected<std::unique_ptr<AVXImage>> loadImage(const std::string& vxvPath);

    CScriptedResponder& responder() { return m_responder; }
    AToolEngine& tools() { return m_tools; }
    ADocument& document() { return *m_document; }
    ADocView& view() { return *m_view; }

    // Starts the tool of className and lets it run to its end. Fails when the tool is not
    // there, not valid for the document, or reported a failure (a message with the stop icon).
    gxv::Status runTool(const char* className);

    // The last message the module showed with the stop icon since the session began, or empty.
    std::string lastErrorMessage() const;
    // The last message with the stop icon shown after the first `since` messages of the log,
    // if any was.
    std::optional<std::string> lastErrorMessage(size_t since) const;

    // The module file beside the running executable, or in ../lib/gxvximage/ from its folder.
    static std::string defaultModulePath();

private:
    std::unique_ptr<APlugInModule> m_module;
    bool m_registered = false;
    AConsoleProgress m_progress;
    AScopedProgressSink m_progressScope;
    CScriptedResponder m_responder;
    std::unique_ptr<ADocument> m_document;
    std::unique_ptr<ADocView> m_view;
    AToolEngine m_tools;
};
