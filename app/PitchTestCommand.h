// gxhost pitch-test: writes a pitch test TIFF through the module's Pitch Test tool, with the
// settings dialog filled in from the options. Options left out keep the tool's defaults. With
// --place DOC the tool's import question is answered yes: the print is placed at the view's
// top-left corner in DOC (opened when it exists), which is saved.
#pragma once

#include "HostCommand.h"

#include <optional>
#include <string>

class PitchTestCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

private:
    std::string m_output;
    std::optional<std::string> m_place;
    std::optional<double> m_dpi;
    std::optional<double> m_firstLpi;
    std::optional<double> m_step;
    std::optional<int> m_strips;
    std::optional<double> m_stripWidth;
    std::optional<double> m_stripHeight;
    bool m_midlines = false;
    bool m_rle = false;
};
