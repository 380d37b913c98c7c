// gxhost motion-view: pictures (PNG, JPEG, TIFF) become the frames of a new 3D image through
// the module's Create Motion View tool, exactly as a user would do it in a document: the
// pictures are placed and selected, the tool runs with its settings dialog filled from the
// options, and the new image's package is saved as FOLDER/NAME/NAME.vxv.
#pragma once

#include "HostCommand.h"

#include "status/Expected.h"

#include <optional>
#include <string>
#include <vector>

class MotionViewCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

    // The steps of run, for gxhost's demo: the package path written, or why there is none.
    static gxv::Expected<std::string> makeMotionView(HostSession& session,
                                                     const std::vector<std::string>& pictures,
                                                     const std::string& folder, const std::string& name,
                                                     std::optional<double> lpi, std::optional<double> dpi,
                                                     std::optional<double> width, bool horizontal);

private:
    std::vector<std::string> m_pictures;
    std::string m_folder;
    std::string m_name;
    std::optional<double> m_lpi;
    std::optional<double> m_dpi;
    std::optional<double> m_width;
    bool m_horizontal = false;
};
