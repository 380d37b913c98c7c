/*
 * Builds the pitch-test subcommand and runs it by driving the module's Pitch Test tool the way a
 * user would. Options bind straight into a settings struct, whose starting values show as defaults
 * in the help. Each numeric option is recorded with its dialog control, so run types only the
 * options that were given. run checks the output and optional document paths and opens the
 * document when it exists. It then scripts the settings dialog and the import question, runs the
 * tool, checks that the TIFF exists, and saves the document only when placing.
 */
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

// Prefers the document's own last error so the user sees the module's reason; the fallback is used
// only when that error is empty.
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
    m_command->add_option("-o,--output", m_settings.outputFile, "Output TIFF file")
        ->required()
        ->check(nonEmptyPath());
    // The option bindings write into m_settings through this alias when the command line is
    // parsed; before that, the fields still hold their starting values, which the help texts
    // quote.
    vx_doz::PitchTestSettings& s = m_settings;
    // Each says the default it leaves, which the unset settings hold until the options are read.
    const auto number = [this](const char* name, double& value, int control, const char* what, double upTo) {
        CLI::Option* option =
            m_command
                ->add_option(name, value, std::string(what) + " (default " + HostText::number(value) + ")")
                ->check(positiveUpTo(upTo));
        // The text callback reads the field through a pointer when run calls it, so it yields the
        // parsed value rather than the default seen here.
        m_typed.push_back({option, control, [field = &value] { return HostText::number(*field); }});
    };
    number("--dpi", s.printerDpi, Dlg::kPrinterDpiEdit, "Printer resolution in dots per inch", kMaxDpi);
    number("--first-lpi", s.firstLpi, Dlg::kFirstLpiEdit, "LPI of the first strip", kMaxLpi);
    number("--step", s.lpiIncrement, Dlg::kIncrementEdit, "LPI increment from strip to strip", kMaxLpi);
    // The strip count is an int, so it gets its own entry with std::to_string instead of the
    // number helper; CLI::Range keeps it between 1 and 1000.
    CLI::Option* strips = m_command
                              ->add_option("--strips", s.stripCount,
                                           "Number of strips (default " + std::to_string(s.stripCount) + ")")
                              ->check(CLI::Range(1, 1000));
    m_typed.push_back({strips, Dlg::kStripsEdit, [this] { return std::to_string(m_settings.stripCount); }});
    number("--strip-width", s.stripWidth, Dlg::kStripWidthEdit, "Strip width in inches", kMaxInches);
    number("--strip-height", s.stripHeight, Dlg::kStripHeightEdit, "Strip height in inches", kMaxInches);
    // The two flags are not in m_typed: run sets both check boxes every time, so leaving a flag
    // out clears that box.
    m_command->add_flag("--midlines", s.midLinesOnly, "Draw only a thin line at the middle of each lens");
    m_command->add_flag("--rle", s.rleCompress, "Compress the TIFF with PackBits (RLE)");
    m_command
        ->add_option("--place", m_place,
                     "Place the print in this document (opened when it exists) and save it there")
        ->check(nonEmptyPath());
}

int PitchTestCommand::run(HostSession& session)
{
    // The absolute path is typed into the dialog and checked for afterwards, so both name the same
    // file.
    std::string output = std::filesystem::absolute(m_settings.outputFile).string();
    if (gxv::Status writable = HostChecks::writableFile(output); !writable)
        return HostText::fail(writable);
    // Without --place the document path stays empty, and a default Status stands in for the check
    // so nothing is refused.
    const std::string document = m_place ? std::filesystem::absolute(*m_place).string() : std::string();
    if (gxv::Status writable = m_place ? HostChecks::writableFile(document) : gxv::Status(); !writable)
        return HostText::fail(writable);
    std::string error;
    // Both checks run before anything is written. refuseFile is given the document, so the output
    // TIFF is also checked against it; either non-empty error stops the command.
    if (m_place) {
        error = AOutputGuard::refuseDocument(document);
        if (error.empty())
            error = AOutputGuard::refuseFile(output, {document});
        if (!error.empty())
            return HostText::fail(error);
    }
    // A document that does not exist yet is not an error: the session's current document is used
    // and later saved under that path.
    if (m_place && std::filesystem::exists(document) && !session.document().openFromFile(AFilePath(document)))
        return HostText::fail(documentError(session, "cannot open " + document));
    DialogScript script;
    script.type(Dlg::kOutputFileEdit, output);
    // Only options counted on the command line are typed. For example, --dpi 600 alone types 600
    // into both the printer and the output resolution fields.
    for (const TypedOption& typed : m_typed) {
        if (typed.option->count() == 0)
            continue;
        script.type(typed.control, typed.text());
        if (typed.control != Dlg::kPrinterDpiEdit)
            continue;
        // Typing the printer resolution and leaving the field carries it to the TIFF's.
        script.focus(Dlg::kFirstLpiEdit);
        script.type(Dlg::kOutputDpiEdit, typed.text());
    }
    script.check(Dlg::kMidlinesCheck, m_settings.midLinesOnly)
        .check(Dlg::kRleCheck, m_settings.rleCompress)
        .ok();
    session.responder().addDialog(Dlg::IDD, script);
    // The tool's import question is answered yes only with --place, which is what makes it place
    // the print.
    session.responder().answerMessage("Do you want to import pitch test image?", m_place ? IDYES : IDNO);

    if (gxv::Status ran = session.runTool("APitchTestTool"); !ran)
        return HostText::fail(ran);
    // A successful tool run is not taken as proof; the TIFF must actually exist.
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
