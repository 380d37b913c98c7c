// gxhost's commands on one views package: info, interlace, job and preview. Each loads the
// package as a 3D image made by class name from the module, as a document would, and hands the
// work to it.
#pragma once

#include "HostCommand.h"

#include "status/Status.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class AString;
class AVXImage;
class AVXProductionParams;

class PackageCommands : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    // Whether the user chose one of its commands.
    bool wasChosen() const override;
    int run(HostSession& session) override;

    // The work of the commands, for gxhost's demo too; a failure says why.
    struct PrintOverrides {
        std::optional<double> lpi;
        std::optional<double> dpi;
        std::optional<double> width;
        bool rotate = false;
        bool flip = false;
        std::optional<std::string> filter;       // a print filter's name
        std::optional<std::string> marks;        // where alignment bars go
        std::optional<double> marksHeight;       // inches
        std::optional<std::string> profile;      // printer ICC profile, RGB or CMYK
        std::optional<std::string> intent;       // rendering intent by name
        std::optional<std::string> compression;  // print file compression by name
    };
    static gxv::Status interlace(HostSession& session, const std::string& vxv, const std::string& output,
                                 const PrintOverrides& overrides);
    static gxv::Status writeJob(HostSession& session, const std::string& vxv, const std::string& output);
    static gxv::Status writePreview(HostSession& session, const std::string& vxv, const std::string& output,
                                    int delay, int size, bool dither);

private:
    // The interlace command and the print settings it may override.
    void addInterlace(CLI::App& app);
    int runInfo(HostSession& session);
    // What info tells of image and its print settings, in the order --json prints them.
    static nlohmann::ordered_json infoOf(AVXImage& image, const AVXProductionParams& params);
    // The same as lines for a person to read.
    static void printInfo(const nlohmann::ordered_json& info, AVXImage& image,
                          const AVXProductionParams& params);
    int runInterlace(HostSession& session);
    int runJob(HostSession& session);
    int runPreview(HostSession& session);

    CLI::App* m_info = nullptr;
    CLI::App* m_interlace = nullptr;
    CLI::App* m_job = nullptr;
    CLI::App* m_preview = nullptr;

    std::string m_package;
    std::string m_output;
    bool m_json = false;
    PrintOverrides m_print;
    int m_delay = 10;
    int m_size = 0;
    bool m_dither = true;
};
