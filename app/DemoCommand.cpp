/*
 * Builds a sample job from start to finish. writeSampleFrame renders a short animation frame by
 * frame into PNG files. run then passes those files through the motion view, interlace, preview,
 * job and pitch test steps, giving each an output path under one folder and printing it once
 * written. The steps run in a fixed order, and the first failure ends the command with its status.
 * sceneColour depends only on its arguments, so the same frame index, count and size always draw
 * the same picture.
 */
#include "DemoCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"
#include "MotionViewCommand.h"
#include "PackageCommands.h"

#include "ui/AVXPitchTestDlg.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapPngWriter.h"
#include "host/core/AGeometry.h"
#include "mfc/AfxTypes.h"
#include "mfc/DialogScript.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// The colour of the scene at (x, y) in frame t of 0..1: a sky, a ball sliding across and a
// square turning in front of it.
Rgb sceneColour(double x, double y, double t, int width, int height)
{
    // v runs from 0 at the top row to 1 at the bottom, so the sky fades from (70,120,200) at the
    // top to (160,200,160) at the bottom.
    double v = y / height;
    Rgb colour{70 + 90 * v, 120 + 80 * v, 200 - 40 * v};

    // The ball's centre slides from 20% to 80% of the width as t goes from 0 to 1; at 480x320 that
    // is x 96 to 384, at y 208, with radius 51.2.
    double ballX = width * (0.2 + 0.6 * t);
    double ballY = height * 0.65;
    double ballR = height * 0.16;
    // Squared distances are compared, which avoids a square root.
    if ((x - ballX) * (x - ballX) + (y - ballY) * (y - ballY) < ballR * ballR)
        colour = {235, 180, 40};

    // The square turns a quarter turn over the whole animation; u and w are the point's
    // coordinates in the square's rotated frame.
    double angle = t * kPi / 2;
    double cx = width * 0.5, cy = height * 0.42, half = height * 0.2;
    double dx = x - cx, dy = y - cy;
    double u = dx * std::cos(angle) + dy * std::sin(angle);
    double w = -dx * std::sin(angle) + dy * std::cos(angle);
    // Tested after the ball, so the square covers the ball where they overlap; the sign of u*w
    // splits it into four quarters, with opposite quarters sharing red or white.
    if (std::abs(u) < half && std::abs(w) < half)
        colour = u * w > 0 ? Rgb{200, 40, 60} : Rgb{245, 245, 245};
    return colour;
}

}  // namespace

gxv::Status DemoCommand::writeSampleFrame(const std::string& path, int index, int count, int width,
                                          int height)
{
    ABitmap frame;
    if (!frame.createBitmap(width, height, 150.0, 150.0, 24, 1, 4, 0, nullptr))
        return gxv::Status::failure("cannot make a demo frame");
    // t spreads the frames evenly over 0..1: with count 8, index 0 gets 0, index 7 gets 1 and
    // index 3 gets 3/7. A single frame gets t 0, which avoids dividing by zero.
    double t = count > 1 ? double(index) / (count - 1) : 0.0;
    // One row of packed 3-byte pixels in r,g,b order, reused for every row.
    std::vector<uint8_t> row(size_t(width) * 3);
    frame.lockAccess();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Four samples a pixel smooth the edges.
            Rgb sum{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                // The bits of s pick the sub-sample offsets: s from 0 to 3 gives (0.25,0.25),
                // (0.75,0.25), (0.25,0.75) and (0.75,0.75) within the pixel.
                Rgb c = sceneColour(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1), t, width, height);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            }
            // Every channel sceneColour returns lies between 40 and 245, so the rounded averages
            // fit uint8_t without wrapping.
            row[size_t(x) * 3 + 0] = uint8_t(std::lround(sum.r / 4));
            row[size_t(x) * 3 + 1] = uint8_t(std::lround(sum.g / 4));
            row[size_t(x) * 3 + 2] = uint8_t(std::lround(sum.b / 4));
        }
        // Each finished row is written into the bitmap as a one-pixel-high rectangle, between
        // lockAccess and unlockAccess.
        frame.writeData(ARect(0, y, width, y + 1), row.data(), -1);
    }
    frame.unlockAccess();
    return writePngFile(frame, AFilePath(path.c_str()));
}

void DemoCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("demo", "Run the main job on a built-in sample and print where its outputs are");
    m_command->add_option("-o,--output", m_folder, "Folder for the demo's outputs")
        ->capture_default_str()
        ->check(HostChecks::nonEmptyPath());
    // At least 2 frames, so writeSampleFrame's t reaches both 0 and 1; at most 60, so the %02d
    // numbering keeps names two digits wide and in sort order.
    m_command->add_option("--frames", m_frames, "Number of frames of the sample")
        ->capture_default_str()
        ->check(CLI::Range(2, 60));
}

// Frames are 480x320 pixels, named frame_01.png upward; the first write that fails stops the loop,
// and files written before it stay on disk.
gxv::Expected<std::vector<std::string>> DemoCommand::writeFrames(const fs::path& frames) const
{
    std::vector<std::string> pictures;
    for (int i = 0; i < m_frames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%02d.png", i + 1);
        std::string path = (frames / name).string();
        if (gxv::Status written = writeSampleFrame(path, i, m_frames, 480, 320); !written)
            return written;
        pictures.push_back(path);
    }
    return pictures;
}

// The dialog script is registered with the responder before the tool runs, so when the tool opens
// its dialog the fields are filled and OK is pressed. The strips are 39.9, 39.95, 40.0, 40.05 and
// 40.1 lpi. The import question afterwards is answered No.
gxv::Status DemoCommand::runPitchTest(HostSession& session, const std::string& pitch)
{
    // A small pitch test around the demo's lens: 5 strips from 39.9 to 40.1 lpi, 3 inches wide.
    using Dlg = AVXPitchTestDlg;
    session.responder().addDialog(Dlg::IDD, DialogScript()
                                                .type(Dlg::kOutputFileEdit, pitch)
                                                .type(Dlg::kPrinterDpiEdit, "600")
                                                .focus(Dlg::kFirstLpiEdit)
                                                .type(Dlg::kFirstLpiEdit, "39.9")
                                                .type(Dlg::kIncrementEdit, "0.05")
                                                .type(Dlg::kStripsEdit, "5")
                                                .type(Dlg::kStripWidthEdit, "3")
                                                .type(Dlg::kStripHeightEdit, "0.4")
                                                .ok());
    session.responder().answerMessage("Do you want to import pitch test image?", IDNO);
    return session.runTool("APitchTestTool");
}

int DemoCommand::run(HostSession& session)
{
    fs::path folder = fs::absolute(m_folder).lexically_normal();
    fs::path frames = folder / "frames";
    HostChecks::MadeFolders made;
    // The folder is checked before anything is made; frames and any missing parents are then
    // created and kept at once, so they stay even if a later step fails.
    if (gxv::Status usable = HostChecks::usableFolder(folder.string()); !usable)
        return HostText::fail(usable);
    if (gxv::Status madeFrames = made.make(frames); !madeFrames)
        return HostText::fail(madeFrames);
    made.keep();

    const gxv::Expected<std::vector<std::string>> pictures = writeFrames(frames);
    if (!pictures)
        return HostText::fail(pictures.status());
    std::cout << "Sample frames:      " << frames.string() << "/frame_*.png (" << m_frames << ")\n";

    // A 3.2-inch print at 600 dpi for a 40 lpi lens sheet.
    const gxv::Expected<std::string> motion = MotionViewCommand::makeMotionView(
        session, *pictures, folder.string(), "DemoMotion", 40.0, 600.0, 3.2, false);
    if (!motion)
        return HostText::fail(motion.status());
    // Every later step except the pitch test reads this package path returned by the motion view
    // step.
    const std::string& vxv = *motion;
    std::cout << "Views package:      " << vxv << "\n";

    std::string print = (folder / "DemoMotion_print.tif").string();
    if (const gxv::Status done = PackageCommands::interlace(session, vxv, print, {}); !done)
        return HostText::fail(done);
    std::cout << "Interlaced print:   " << print << "\n";

    std::string gif = (folder / "DemoMotion_preview.gif").string();
    std::string sheet = (folder / "DemoMotion_views.png").string();
    // The same writer makes both outputs, differing only in the delay and size passed: 12 and 0
    // for the animation, 0 and 160 for the contact sheet.
    for (const auto& [preview, delay, size] : {std::tuple(gif, 12, 0), std::tuple(sheet, 0, 160)})
        if (const gxv::Status done = PackageCommands::writePreview(session, vxv, preview, delay, size, true);
            !done)
            return HostText::fail(done);
    std::cout << "Preview animation:  " << gif << "\n"
              << "Contact sheet:      " << sheet << "\n";

    std::string job = (folder / "DemoMotion.vxp").string();
    if (const gxv::Status done = PackageCommands::writeJob(session, vxv, job); !done)
        return HostText::fail(done);
    std::cout << "Job file:           " << job << "\n";

    // The pitch test does not use the package and runs last.
    std::string pitch = (folder / "pitchtest.tif").string();
    if (const gxv::Status done = runPitchTest(session, pitch); !done)
        return HostText::fail(done);
    std::cout << "Pitch test:         " << pitch << "\n";
    return 0;
}
