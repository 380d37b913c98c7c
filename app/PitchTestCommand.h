// gxhost pitch-test: writes a pitch test TIFF through the module's Pitch Test tool, with the
// settings dialog filled in from the options. Options left out keep the tool's defaults. With
// --place DOC the tool's import question is answered yes: the print is placed at the view's
// top-left corner in DOC (opened when it exists), which is saved.
#pragma once

#include "HostCommand.h"

#include "doz/pitchtest/PitchTestSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class Option;
}

class PitchTestCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

private:
    // An option the dialog is typed with only when it was given: the others keep what the tool
    // remembers.
    struct TypedOption {
        CLI::Option* option;
        int control;
        std::function<std::string()> text;
    };

    std::optional<std::string> m_place;
    vx_doz::PitchTestSettings m_settings;
    std::vector<TypedOption> m_typed;
};
