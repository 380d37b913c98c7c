// gxhost compose: views packages become 3D images in one composite view, each at its depth and
// place, and the composite view is flattened through the module into a new package with depth,
// saved as FOLDER/NAME/NAME.vxv. A member is given as PACKAGE.vxv[:depth[:x,y]], x,y being its
// top-left corner in the main package's pixels.
#pragma once

#include <optional>
#include <string>
#include <vector>

class HostSession;
namespace CLI {
class App;
}

class ComposeCommand {
public:
    void addTo(CLI::App& app);
    bool wasChosen() const;
    int run(HostSession& session);

    struct Member {
        std::string path;
        double depth = 0.0;
        double x = 0.0;
        double y = 0.0;
    };
    // Reads PACKAGE.vxv[:depth[:x,y]]; false with the reason in error.
    static bool parseMember(const std::string& text, Member& member, std::string& error);

private:
    CLI::App* m_command = nullptr;
    std::vector<std::string> m_members;
    std::string m_folder;
    std::string m_name;
    std::optional<int> m_views;
};
