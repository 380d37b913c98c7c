#include "PitchTestCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "package/AOutputGuard.h"
#include "ui/AVXPitchTestDlg.h"

#include "host/model/ADocument.h"
#include "mfc/AfxTypes.h"
#include "mfc/DialogScript.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

using Dlg = AVXPitchTestDlg;

std::string documentError(HostSession& session, const std::string& fallback)
{
    const AString& why = session.document().lastError();
    return why.IsEmpty() ? fallback : why.str();
}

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
    m_command
        ->add_option("--place", m_place,
                     "Place the print in this document (opened when it exists) and save it there")
        ->check(nonEmptyPath());
}

int PitchTestCommand::run(HostSession& session)
{
    std::string output = std::filesystem::absolute(m_output).string();
    if (gxv::Status writable = HostChecks::writableFile(output); !writable)
        return HostText::fail(writable);
    const std::string document = m_place ? std::filesystem::absolute(*m_place).string() : std::string();
    if (gxv::Status writable = m_place ? HostChecks::writableFile(document) : gxv::Status(); !writable)
        return HostText::fail(writable);
    std::string error;
    if (m_place) {
        error = AOutputGuard::refuseDocument(document);
        if (error.empty())
            error = AOutputGuard::refuseFile(output, {document});
        if (!error.empty())
            return HostText::fail(error);
    }
    if (m_place && std::filesystem::exists(document) && !session.document().openFromFile(AFilePath(document)))
        return HostText::fail(documentError(session, "cannot open " + document));
    DialogScript script;
    script.type(Dlg::kOutputFileEdit, output);
    if (m_dpi) {
        // Typing the printer resolution and leaving the field carries it to the TIFF's.
        script.type(Dlg::kPrinterDpiEdit, HostText::number(*m_dpi)).focus(Dlg::kFirstLpiEdit);
        script.type(Dlg::kOutputDpiEdit, HostText::number(*m_dpi));
    }
    if (m_firstLpi)
        script.type(Dlg::kFirstLpiEdit, HostText::number(*m_firstLpi));
    if (m_step)
        script.type(Dlg::kIncrementEdit, HostText::number(*m_step));
    if (m_strips)
        script.type(Dlg::kStripsEdit, std::to_string(*m_strips));
    if (m_stripWidth)
        script.type(Dlg::kStripWidthEdit, HostText::number(*m_stripWidth));
    if (m_stripHeight)
        script.type(Dlg::kStripHeightEdit, HostText::number(*m_stripHeight));
    script.check(Dlg::kMidlinesCheck, m_midlines).check(Dlg::kRleCheck, m_rle).ok();
    session.responder().addDialog(Dlg::IDD, script);
    session.responder().answerMessage("Do you want to import pitch test image?", m_place ? IDYES : IDNO);

    if (gxv::Status ran = session.runTool("APitchTestTool"); !ran)
        return HostText::fail(ran);
    if (!std::filesystem::exists(output))
        return HostText::fail("the pitch test was not written");
    std::cout << "Pitch test written: " << HostText::shown(output) << "\n";
    if (!m_place)
        return 0;
    // Packages of 3D images already in the document are written with it.
    session.responder().answerMessage("Write view package", IDYES, 0);
    if (!session.document().saveToFile(AFilePath(document)))
        return HostText::fail(documentError(session, "cannot save " + document));
    std::cout << "Placed in: " << HostText::shown(document) << "\n";
    return 0;
}
