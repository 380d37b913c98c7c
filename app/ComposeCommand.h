// gxhost compose: views packages become 3D images in one composite view, each at its depth and
// place, and the composite view is flattened through the module into a new package with depth,
// saved as FOLDER/NAME/NAME.vxv. A member is given as PACKAGE.vxv[:depth[:x,y]], x,y being its
// top-left corner in the main package's pixels.
#pragma once

#include "HostCommand.h"

#include "status/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class AVXComposition;
class AVXImage;

class ComposeCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

    struct Member {
        std::string path;
        double depth = 0.0;
        double x = 0.0;
        double y = 0.0;
    };
    // Reads PACKAGE.vxv[:depth[:x,y]].
    static gxv::Expected<Member> parseMember(const std::string& text);

private:
    // The members read and the folders usable.
    gxv::Status checkArguments(std::vector<Member>& members,
                               const std::filesystem::path& packageFolder) const;
    // The members loaded into composition at their depths and places; a failure says why
    // when one cannot be read or there is no main package.
    static gxv::Status placeMembers(HostSession& session, AVXComposition& composition,
                                    const std::vector<Member>& members);
    // Writes the flattened package as packageFolder/NAME.vxv; the command's exit code.
    int save(AVXImage& flat, const std::filesystem::path& packageFolder, int views) const;

    std::vector<std::string> m_members;
    std::string m_folder;
    std::string m_name;
    std::optional<int> m_views;
};
