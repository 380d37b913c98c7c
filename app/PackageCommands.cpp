/*
 * Implements the info, interlace, job and preview package subcommands, which share one set of
 * option fields. run() checks that the package is readable. For the three commands that write, it
 * also checks that the output is writable and overwrites no input. It then dispatches to info,
 * interlace or job, whichever was parsed, and to preview otherwise. Each writing path loads the
 * package through HostSession::loadImage and hands it to the library's writer. A false return
 * becomes a cancel or a failure through HostText::stopped. info also accepts a job file, unpacking
 * it into a scratch folder that is removed when the command returns.
 */
#include "PackageCommands.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "jobfile/VXPJobReader.h"
#include "package/AOutputGuard.h"
#include "ui/VxFailureBox.h"
#include "base/VxStringIds.h"

#include "host/formats/AAnimatedGifWriter.h"
#include "host/formats/ABitmapContactSheetWriter.h"
#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"

#include "color/ColorTransform.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The texts are static so the returned pointer outlives the call. Each call reloads its type's
// slot, and a type outside 0 to 2 gives "?".
const char* packageTypeText(int type)
{
    static AString texts[3];
    unsigned ids[3] = {vxres::kPackageTypeNone, vxres::kPackageTypePlain, vxres::kPackageType3DImage};
    if (type < 0 || type > 2)
        return "?";
    texts[type].LoadStringA(ids[type]);
    return texts[type].c_str();
}

// The mask is judged by the first view alone. A package with no frame 0 yields a null pointer,
// which the cast passes on as null, so the answer is false.
bool hasMask(const AVXImage& image)
{
    return dynamic_cast<const ATransparentBitmap*>(image.getFrame(0)) != nullptr;
}

// Normalising makes "work/../pkg/a.vxv" come out as "<cwd>/pkg/a.vxv", so checks, guards and
// printed paths all see one spelling.
std::string absolute(const std::string& path)
{
    return fs::absolute(path).lexically_normal().string();
}

// The extension is compared in lower case, so "JOB.VXP" counts and a name without an extension
// does not.
bool isJobFile(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".vxp";
}

// A job file unpacked into a scratch folder, removed with it.
struct UnpackedJob {
    // Empty until mkdtemp succeeds, which is what the destructor tests before removing anything.
    fs::path folder;
    std::string vxv;

    // mkdtemp replaces the XXXXXX in place and creates the folder. folder is set before unpacking,
    // so a failed unpack still has its partial contents removed. The first .vxv name in the
    // reader's list is the package described.
    gxv::Status unpack(const std::string& job)
    {
        std::string pattern = (fs::temp_directory_path() / "gxhost-job-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return gxv::Status::failure("no scratch folder to unpack \"" + job + "\" into");
        folder = pattern;
        VXPJobReader reader;
        if (gxv::Status unpacked = reader.unpack(job, folder.string()); !unpacked)
            return unpacked;
        const auto& names = reader.names();
        // A job holding several packages is described by the first one in the reader's order.
        const auto found = std::find_if(names.begin(), names.end(), isPackageName);
        if (found == names.end())
            return gxv::Status::failure("the job file \"" + job + "\" holds no views package (.vxv)");
        vxv = (folder / *found).string();
        return {};
    }
    // Needs a character before the extension, so a bare ".vxv" is not taken while "a.VXV" is.
    static bool isPackageName(const std::string& name)
    {
        return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".vxv") == 0;
    }
    // Removal errors go into ec and are ignored, so the destructor never throws.
    ~UnpackedJob()
    {
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

}  // namespace

using gxv::Status;

// info, interlace, job and preview all bind m_package, and the three writers share m_output.
// --delay shows its current value of m_delay as the default in help.
void PackageCommands::addTo(CLI::App& app)
{
    m_info = app.add_subcommand(
        "info", "Describe a views package: views, size, format, type, depths, print settings");
    using namespace HostChecks;
    m_info->add_option("package", m_package, "The package's .vxv file, or a job file (.vxp) holding it")
        ->required()
        ->check(nonEmptyPath());
    m_info->add_flag("--json", m_json, "Print JSON instead of text");

    // Interlace has many print options, so they are added in their own method.
    addInterlace(app);

    m_job = app.add_subcommand("job", "Gather a views package into one job compound file");
    m_job->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_job->add_option("-o,--output", m_output, "Output job file (.vxp)")->required()->check(nonEmptyPath());

    m_preview = app.add_subcommand("preview", "An animated GIF of the views, or with .png a contact sheet");
    m_preview->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_preview->add_option("-o,--output", m_output, "Output .gif or .png")->required()->check(nonEmptyPath());
    // A GIF frame delay is a 16-bit field, hence the upper bound.
    m_preview->add_option("--delay", m_delay, "GIF: hundredths of a second each view shows")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    // The "!--no-dither" spelling is CLI11's negated flag: it sets m_dither to false.
    m_preview->add_flag("--dither,!--no-dither", m_dither,
                        "GIF: dither frames of many colours (the default); --no-dither for flat artwork");
    // What 0 means depends on the output's extension; see writePreview.
    m_preview
        ->add_option("--size", m_size,
                     "Largest side of the preview in pixels (0: full size for GIF, 256 a thumbnail for PNG)")
        ->check(CLI::Range(0, 65535));
}

// Every print setting here is optional. Settings the user leaves out keep the package's own values
// in takeOverrides.
void PackageCommands::addInterlace(CLI::App& app)
{
    using namespace HostChecks;
    m_interlace = app.add_subcommand("interlace", "Interlace a views package into a print TIFF");
    m_interlace->add_option("package", m_package, "The package's .vxv file")
        ->required()
        ->check(nonEmptyPath());
    m_interlace->add_option("-o,--output", m_output, "Output TIFF file")->required()->check(nonEmptyPath());
    m_interlace
        ->add_option("--lpi", m_print.lpi, "Lenses per inch of the lens sheet (default: the package's)")
        ->check(positiveUpTo(kMaxLpi));
    m_interlace
        ->add_option("--dpi", m_print.dpi, "Printer resolution in dots per inch (default: the package's)")
        ->check(positiveUpTo(kMaxDpi));
    m_interlace->add_option("--width", m_print.width, "Print width in inches (default: the package's)")
        ->check(positiveUpTo(kMaxInches));
    m_interlace->add_flag("--rotate", m_print.rotate, "Horizontal lenses: the views alternate by rows");
    m_interlace->add_flag("--flip", m_print.flip, "Mirror the order of the views under each lens");
    // The accepted names come from the library's own list of filter names, so parsing accepts
    // exactly those.
    m_interlace
        ->add_option("--filter", m_print.filter,
                     "How views are filtered to the lenses: area (each lens averages the view under it), "
                     "cubic or lanczos3 (sharper) (default: the package's)")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(vx_doz::kPrintFilterNames),
                                                       std::end(vx_doz::kPrintFilterNames))));
    // All six sides pass parsing. Which of them fits depends on the lens direction after --rotate,
    // so that is checked in takeOverrides.
    m_interlace
        ->add_option("--marks", m_print.marks,
                     "Lens-alignment bars: none, top, bottom or both (with --rotate: left, right or both) "
                     "(default: the package's)")
        ->check(CLI::IsMember({"none", "top", "bottom", "both", "left", "right"}));
    m_interlace
        ->add_option("--marks-height", m_print.marksHeight,
                     "Depth of each alignment bar in inches (default: the package's, 0.25)")
        ->check(positiveUpTo(kMaxInches));
    // The profile path is made absolute and counted among the inputs that the output may not
    // overwrite.
    m_interlace->add_option(
        "--profile", m_print.profile,
        "Printer ICC profile, RGB or CMYK: the print is converted to it and carries it (default: sRGB)");
    m_interlace
        ->add_option("--compression", m_print.compression,
                     "Print file compression: none, lzw or deflate (lossless; default none)")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(vx_doz::kPrintCompressionNames),
                                                       std::end(vx_doz::kPrintCompressionNames))));
    // The intent is not checked at parse time. interlace parses it and, on an unknown name, lists
    // the four it accepts.
    m_interlace->add_option("--intent", m_print.intent,
                            "Rendering intent for the profile: perceptual, relative, saturation or absolute "
                            "(default: the package's)");
}

// This class leaves the base's m_command unset and answers for all four subcommands instead. The
// null test covers a call made before addTo.
bool PackageCommands::wasChosen() const
{
    for (CLI::App* command : {m_info, m_interlace, m_job, m_preview})
        if (command && command->parsed())
            return true;
    return false;
}

// Should only run when wasChosen() is true, since preview is the fallback at the end.
int PackageCommands::run(HostSession& session)
{
    // For info, the package may also be a .vxp job file; readability is checked the same way.
    if (gxv::Status readable = HostChecks::readableFile(absolute(m_package)); !readable)
        return HostText::fail(readable);
    // info writes nothing, so its m_output is neither checked nor guarded.
    if (gxv::Status writable =
            m_info->parsed() ? gxv::Status() : HostChecks::writableFile(absolute(m_output));
        !writable)
        return HostText::fail(writable);
    if (!m_info->parsed()) {
        std::vector<std::string> inputs = {absolute(m_package)};
        if (m_print.profile)
            inputs.push_back(absolute(*m_print.profile));
        // An empty string means the output is allowed. Otherwise the string is the reason it is
        // refused.
        const std::string error = AOutputGuard::refuseFile(absolute(m_output), inputs);
        if (!error.empty())
            return HostText::fail(error);
    }
    if (m_info->parsed())
        return runInfo(session);
    if (m_interlace->parsed())
        return runInterlace(session);
    if (m_job->parsed())
        return runJob(session);
    return runPreview(session);
}

int PackageCommands::runInfo(HostSession& session)
{
    // A job file is the package gathered into one file: unpacked into a scratch folder, it is
    // described as the package it holds.
    std::optional<UnpackedJob> job;
    // job outlives loaded because locals are destroyed in reverse order. The image read from the
    // scratch folder is released before the folder is removed.
    std::string vxv = absolute(m_package);
    if (isJobFile(vxv)) {
        job.emplace();
        if (const gxv::Status unpacked = job->unpack(vxv); !unpacked)
            return HostText::fail(unpacked);
        vxv = job->vxv;
    }
    gxv::Expected<std::unique_ptr<AVXImage>> loaded = session.loadImage(vxv);
    if (!loaded)
        return HostText::fail(loaded.status());
    AVXImage& image = **loaded;
    AVXProductionParams params;
    image.getProductionParams(params);
    nlohmann::ordered_json info = infoOf(image, params);
    // Reports the job file the user named rather than the scratch path the image was loaded from.
    if (job)
        info["package"] = absolute(m_package);
    if (m_json)
        std::cout << info.dump(2) << "\n";
    else
        printInfo(info, image, params);
    return 0;
}

// The width and height are frame 0's, or 0 for a package without frames. Float-stored settings go
// through asEntered, so an LPI of 3.2 appears as 3.2. The rendering intent is masked to 0 to 3 so
// the cast stays within the four intents.
nlohmann::ordered_json PackageCommands::infoOf(AVXImage& image, const AVXProductionParams& params)
{
    const ABitmap* first = image.getFrame(0);
    nlohmann::ordered_json info;
    info["package"] = image.getFilePath().str();
    info["name"] = image.getName().str();
    info["views"] = image.getNumberOfFrames();
    info["width"] = first ? first->getWidth() : 0;
    info["height"] = first ? first->getHeight() : 0;
    info["format"] = hasMask(image) ? "colour with mask" : "colour";
    info["packageType"] = image.getPackageType();
    info["packageTypeText"] = packageTypeText(image.getPackageType());
    info["nearDepth"] = image.getNearDepth();
    info["farDepth"] = image.getFarDepth();
    info["print"] = {
        {"widthInches", HostText::asEntered(params.m_width)},
        {"dpi", HostText::asEntered(params.m_dpi)},
        {"lpi", HostText::asEntered(params.m_lpi)},
        {"rotate", params.m_rotate != 0},
        {"horizontalFlip", params.m_horizontalFlip != 0},
        {"filter", std::string(vx_doz::nameOf(params.m_filter))},
        {"marks", std::string(vx_doz::nameOf(params.m_marks))},
        {"marksHeight", HostText::asEntered(params.m_marksHeight)},
        {"output", params.m_finalImageFullName.str()},
        {"profile", params.m_outputProfile.str()},
        {"intent", ColorTransform::intentName(ColorTransform::Intent(params.m_renderingIntent & 3))}};
    return info;
}

// The print values are read back from info, already as entered, while flags and names come
// straight from params. Depths are shown only for depth packages, marks only when placed, and
// output and profile only when set.
void PackageCommands::printInfo(const nlohmann::ordered_json& info, AVXImage& image,
                                const AVXProductionParams& params)
{
    const auto& print = info["print"];
    std::cout << "Package:      " << HostText::shown(info["package"].get<std::string>()) << "\n"
              << "Views:        " << image.getNumberOfFrames() << "\n"
              << "Size:         " << info["width"].get<int>() << " x " << info["height"].get<int>()
              << " pixels\n"
              << "Format:       " << info["format"].get<std::string>() << "\n"
              << "Type:         " << packageTypeText(image.getPackageType()) << "\n";
    if (image.getPackageType() == AVXImage::kPackageWithDepth)
        std::cout << "Depths:       near " << image.getNearDepth() << ", far " << image.getFarDepth() << "\n";
    // number() prints 600 rather than 600.000000.
    std::cout << "Print width:  " << HostText::number(print["widthInches"].get<double>()) << " in\n"
              << "Printer DPI:  " << HostText::number(print["dpi"].get<double>()) << "\n"
              << "Lens LPI:     " << HostText::number(print["lpi"].get<double>()) << "\n"
              << "Rotate:       " << (params.m_rotate ? "yes" : "no") << "\n"
              << "Flip:         " << (params.m_horizontalFlip ? "yes" : "no") << "\n"
              << "Filter:       " << vx_doz::nameOf(params.m_filter) << "\n";
    if (params.m_marks != vx_doz::MarkPlace::None)
        std::cout << "Marks:        " << vx_doz::nameOf(params.m_marks) << ", "
                  << HostText::number(print["marksHeight"].get<double>()) << " in\n";
    if (!params.m_finalImageFullName.IsEmpty())
        std::cout << "Output TIFF:  " << params.m_finalImageFullName.str() << "\n";
    if (!params.m_outputProfile.IsEmpty())
        std::cout << "Profile:      " << params.m_outputProfile.str() << " ("
                  << print["intent"].get<std::string>() << ")\n";
}

int PackageCommands::runInterlace(HostSession& session)
{
    // Paths are made absolute in the same form that run() checked and guarded.
    if (const gxv::Status done = interlace(session, absolute(m_package), absolute(m_output), m_print); !done)
        return HostText::fail(done);
    std::cout << "Interlaced print written: " << HostText::shown(absolute(m_output)) << "\n";
    return 0;
}

int PackageCommands::runJob(HostSession& session)
{
    if (const gxv::Status done = writeJob(session, absolute(m_package), absolute(m_output)); !done)
        return HostText::fail(done);
    std::cout << "Job file written: " << HostText::shown(absolute(m_output)) << "\n";
    return 0;
}

int PackageCommands::runPreview(HostSession& session)
{
    // The delay, size and dither options reach writePreview as given; only one of the two output
    // formats uses each of them.
    if (const gxv::Status done =
            writePreview(session, absolute(m_package), absolute(m_output), m_delay, m_size, m_dither);
        !done)
        return HostText::fail(done);
    std::cout << "Preview written: " << HostText::shown(absolute(m_output)) << "\n";
    return 0;
}

namespace {

// The package's print settings with what the command line gave in their place; the LPI, DPI and
// widths as typed, which the package narrows to its own precision when it takes them.
Status takeOverrides(const PackageCommands::PrintOverrides& overrides, AVXProductionParams& params)
{
    // LPI, DPI and width are assigned as typed doubles; the package narrows them when
    // setProductionParams takes them.
    if (overrides.lpi)
        params.m_lpi = *overrides.lpi;
    if (overrides.dpi)
        params.m_dpi = *overrides.dpi;
    if (overrides.width)
        params.m_width = *overrides.width;
    // The flags can only switch rotation and flipping on. Leaving a flag out keeps the package's
    // setting rather than clearing it.
    if (overrides.rotate)
        params.m_rotate = 1;
    if (overrides.flip)
        params.m_horizontalFlip = 1;
    // value_or keeps the package's filter if a name does not resolve.
    if (overrides.filter)
        params.m_filter = vx_doz::printFilterNamed(*overrides.filter).value_or(params.m_filter);
    if (overrides.marks) {
        // Bars lie along the lenses: the sides a bar can go to depend on their direction.
        const std::string& side = *overrides.marks;
        // Read after --rotate has been applied. "--rotate --marks left" passes, "--marks left"
        // alone fails, and "both" fits either direction.
        const bool horizontal = params.m_rotate != 0;
        if ((side == "left" || side == "right") && !horizontal)
            return Status::failure("--marks " + side +
                                   " needs horizontal lenses (--rotate); for vertical lenses the bars fit "
                                   "at the top, the bottom or both");
        if ((side == "top" || side == "bottom") && horizontal)
            return Status::failure("--marks " + side +
                                   " does not fit horizontal lenses (--rotate); the bars fit at the left, "
                                   "the right or both");
        params.m_marks = vx_doz::markPlaceNamed(side).value_or(params.m_marks);
    }
    if (overrides.marksHeight)
        params.m_marksHeight = *overrides.marksHeight;
    if (overrides.compression)
        params.m_compression =
            vx_doz::printCompressionNamed(*overrides.compression).value_or(params.m_compression);
    // Stored absolute, in the same form that run() guarded.
    if (overrides.profile)
        params.m_outputProfile = AString(absolute(*overrides.profile).c_str());
    return {};
}

}  // namespace

// Changes only the loaded copy's settings before interlacing; the package on disk is not rewritten
// here.
gxv::Status PackageCommands::interlace(HostSession& session, const std::string& vxv,
                                       const std::string& output, const PrintOverrides& overrides)
{
    gxv::Expected<std::unique_ptr<AVXImage>> loaded = session.loadImage(vxv);
    if (!loaded)
        return loaded.status();
    AVXImage* image = loaded->get();
    AVXProductionParams params;
    image->getProductionParams(params);
    if (const Status taken = takeOverrides(overrides, params); !taken)
        return taken;
    AString message;
    // The failure text is loaded first so an intent error also begins with it.
    message.LoadStringA(vxres::kFailedToInterlace);
    if (overrides.intent) {
        ColorTransform::Intent intent{};
        if (!ColorTransform::parseIntent(*overrides.intent, intent))
            return Status::failure(message.str() + ": unknown rendering intent \"" + *overrides.intent +
                                   "\"; use perceptual, relative, saturation or absolute");
        // The parsed intent is stored as its integer value in the settings.
        params.m_renderingIntent = int(intent);
    }
    // The settings go to the working copy only: the package on disk keeps its own. Settings the
    // library cannot print with are refused there, before anything is written.
    if (!image->setProductionParams(params))
        return Status::failure(withReason(message, image->getLastErrorText()).str());

    AProgressReporter progress(1, 1, "Interlacing: ");
    // On a false return, stopped() separates the user's cancel from a failure carrying the
    // library's error text.
    if (image->interlaceToTIFF(AFilePath(output.c_str()), 0.0, &progress))
        return {};
    return HostText::stopped(progress, withReason(message, image->getLastErrorText()).str());
}

// The output path was already checked as writable and guarded against overwriting the package in
// run().
gxv::Status PackageCommands::writeJob(HostSession& session, const std::string& vxv, const std::string& output)
{
    gxv::Expected<std::unique_ptr<AVXImage>> image = session.loadImage(vxv);
    if (!image)
        return image.status();
    AFilePath target(output.c_str());
    AProgressReporter progress(1, 1, "Job file: ");
    // On failure the library's last error text follows the path on its own line.
    if ((*image)->saveAsVXP(target, &progress))
        return {};
    return HostText::stopped(progress,
                             "Failed to write the job file " + output + "\n" + (*image)->getLastErrorText());
}

gxv::Status PackageCommands::writePreview(HostSession& session, const std::string& vxv,
                                          const std::string& output, int delay, int size, bool dither)
{
    gxv::Expected<std::unique_ptr<AVXImage>> loaded = session.loadImage(vxv);
    if (!loaded)
        return loaded.status();
    AVXImage* image = loaded->get();
    // These pointers belong to the image held by loaded, which lives until this function returns,
    // past both writers.
    std::vector<const ABitmap*> frames;
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        frames.push_back(image->getFrame(i));
    AFilePath target(output.c_str());
    // The extension is lower-cased, so "sheet.PNG" makes a contact sheet.
    std::string extension = fs::path(output).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") {
        AContactSheetOptions options;
        // With size 0 the sheet keeps its options' own thumbnail size.
        if (size > 0)
            options.thumbnailSize = size;
        return ABitmapContactSheetWriter::write(frames, target, options);
    }
    if (extension == ".gif") {
        AAnimatedGifOptions options;
        options.delay = delay;
        // For the GIF, size 0 is passed on unchanged as maxSide.
        options.maxSide = size;
        options.dither = dither;
        return AAnimatedGifWriter::write(frames, target, options);
    }
    // Reached after the package has loaded: any extension other than .gif or .png is refused only
    // now.
    return Status::failure("the preview must be a .gif (animation) or a .png (contact sheet): " + output);
}
