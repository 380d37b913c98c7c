// gxhost demo: the main job on a built-in sample. It draws a short animation (a square turning
// over a sliding ball), saves the frames as PNG pictures, makes a motion view of them, interlaces
// it for a lens sheet, writes a preview, a job file and a pitch test, and prints every path.
#pragma once

#include "HostCommand.h"

#include "status/Expected.h"

#include <filesystem>
#include <string>
#include <vector>

class DemoCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

    // Draws frame index of count (width x height pixels) and writes it as a PNG.
    static gxv::Status writeSampleFrame(const std::string& path, int index, int count, int width, int height);

private:
    // The sample frames written into frames; their paths.
    gxv::Expected<std::vector<std::string>> writeFrames(const std::filesystem::path& frames) const;
    // The pitch test tool run through its dialog, writing pitch and importing nothing.
    static gxv::Status runPitchTest(HostSession& session, const std::string& pitch);

    std::string m_folder = "demo-output";
    int m_frames = 8;
};
