#include "PitchTestCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "mfc/AfxTypes.h"
#include "mfc/DialogScript.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

// Control IDs of the "Pitch Test Settings" dialog.
enum : int {
    kDialog = 10512,
    kOutputFile = 1081,
    kPrinterDpi = 1080,
    kOutputDpi = 1051,
    kFirstLpi = 1092,
    kIncrement = 1094,
    kStrips = 1095,
    kStripWidth = 1096,
    kStripHeight = 1097,
    kMidlines = 1093,
    kRle = 10988,
};

}  // namespace

void PitchTestCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("pitch-test", "Write a pitch test TIFF for finding a lens sheet's exact pitch");
    using namespace HostChecks;
    m_command->add_option("-o,--output", m_output, "Output TIFF file")->required()->check(nonEmptyPath());
    m_command->add_option("--dpi", m_dpi, "Printer resolution in dots per inch (default 600)")
        ->check(positiveUpTo(kMaxDpi));
    m_command->add_option("--first-lpi", m_firstLpi, "LPI of the first strip (default 14.95)")
        ->check(positiveUpTo(kMaxLpi));
    m_command->add_option("--step", m_step, "LPI increment from strip to strip (default 0.01)")
        ->check(positiveUpTo(kMaxLpi));
    m_command->add_option("--strips", m_strips, "Number of strips (default 11)")->check(CLI::Range(1, 1000));
    m_command->add_option("--strip-width", m_stripWidth, "Strip width in inches (default 48)")
        ->check(positiveUpTo(kMaxInches));
    m_command->add_option("--strip-height", m_stripHeight, "Strip height in inches (default 1)")
        ->check(positiveUpTo(kMaxInches));
    m_command->add_flag("--midlines", m_midlines, "Draw only a thin line at the middle of each lens");
    m_command->add_flag("--rle", m_rle, "Compress the TIFF with PackBits (RLE)");
}

bool PitchTestCommand::wasChosen() const
{
    return m_command && m_command->parsed();
}

int PitchTestCommand::run(HostSession& session)
{
    std::string output = std::filesystem::absolute(m_output).string();
    std::string error;
    if (!HostChecks::writableFile(output, error))
        return HostText::fail(error);
    DialogScript script;
    script.type(kOutputFile, output);
    if (m_dpi) {
        // Typing the printer resolution and leaving the field carries it to the TIFF's.
        script.type(kPrinterDpi, HostText::number(*m_dpi)).focus(kFirstLpi);
        script.type(kOutputDpi, HostText::number(*m_dpi));
    }
    if (m_firstLpi)
        script.type(kFirstLpi, HostText::number(*m_firstLpi));
    if (m_step)
        script.type(kIncrement, HostText::number(*m_step));
    if (m_strips)
        script.type(kStrips, std::to_string(*m_strips));
    if (m_stripWidth)
        script.type(kStripWidth, HostText::number(*m_stripWidth));
    if (m_stripHeight)
        script.type(kStripHeight, HostText::number(*m_stripHeight));
    script.check(kMidlines, m_midlines).check(kRle, m_rle).ok();
    session.responder().addDialog(kDialog, script);
    // The print is written to a file; placing it in a document is for interactive hosts.
    session.responder().answerMessage("Do you want to import pitch test image?", IDNO);

    if (!session.runTool("APitchTestTool", error))
        return HostText::fail(error);
    if (!std::filesystem::exists(output))
        return HostText::fail("the pitch test was not written");
    std::cout << "Pitch test written: " << output << "\n";
    return 0;
}
