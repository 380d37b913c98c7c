// gxhost run SCRIPT: host actions on one document in one process, so that documents, undo and
// redo can be used from the command line. One action a line; '#' starts a comment; words are
// separated by blanks and may be quoted. The actions:
//
//   open DOC | save DOC                open or save the document file
//   place PICTURE...                   put PNG, JPEG or TIFF pictures in the document
//   import PACKAGE.vxv                 import a views package as a 3D image
//   select all | none | N...           select objects by their number in `list` (from 1)
//   motion-view NAME [LPI DPI WIDTH]   Create Motion View on the selection
//   undo | redo                        the document's undo history
//   answer TEXT yes|no|ok|cancel       how to answer message boxes containing TEXT from now on
//   choose FILE                        the file to pick in the next file dialog: where a new
//                                      package is saved, or a missing package found on open
//   list                               print the document's objects
//
// Every failure stops the script with the system's message and a non-zero exit code.
#pragma once

#include "HostCommand.h"

#include "status/Status.h"

#include <string>
#include <vector>

class ScriptCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

    // Runs the script's lines on the session's document; false with "line N: reason" in error.
    static gxv::Status runLines(HostSession& session, const std::vector<std::string>& lines);

private:
    std::string m_script;
};
