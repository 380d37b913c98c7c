#include "PackageCommands.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "ui/VxFailureBox.h"
#include "ui/VxStringIds.h"

#include "host/AAnimatedGifWriter.h"
#include "host/ABitmapContactSheetWriter.h"
#include "host/AProgressReporter.h"
#include "host/ATransparentBitmap.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* packageTypeText(int type)
{
    static AString texts[3];
    unsigned ids[3] = {vxres::kPackageTypeNone, vxres::kPackageTypePlain, vxres::kPackageType3DImage};
    if (type < 0 || type > 2)
        return "?";
    texts[type].LoadStringA(ids[type]);
    return texts[type].c_str();
}

bool hasMask(const AVXImage& image)
{
    return dynamic_cast<const ATransparentBitmap*>(image.getFrame(0)) != nullptr;
}

std::string absolute(const std::string& path)
{
    return fs::absolute(path).lexically_normal().string();
}

}  // namespace

void PackageCommands::addTo(CLI::App& app)
{
    m_info = app.add_subcommand("info", "Describe a views package: views, size, format, type, depths, print settings");
    using namespace HostChecks;
    m_info->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_info->add_flag("--json", m_json, "Print JSON instead of text");

    m_interlace = app.add_subcommand("interlace", "Interlace a views package into a print TIFF");
    m_interlace->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_interlace->add_option("-o,--output", m_output, "Output TIFF file")->required()->check(nonEmptyPath());
    m_interlace->add_option("--lpi", m_print.lpi, "Lenses per inch of the lens sheet (default: the package's)")
        ->check(positiveUpTo(kMaxLpi));
    m_interlace->add_option("--dpi", m_print.dpi, "Printer resolution in dots per inch (default: the package's)")
        ->check(positiveUpTo(kMaxDpi));
    m_interlace->add_option("--width", m_print.width, "Print width in inches (default: the package's)")
        ->check(positiveUpTo(kMaxInches));
    m_interlace->add_flag("--rotate", m_print.rotate, "Horizontal lenses: the views alternate by rows");
    m_interlace->add_flag("--flip", m_print.flip, "Mirror the order of the views under each lens");

    m_job = app.add_subcommand("job", "Gather a views package into one job compound file");
    m_job->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_job->add_option("-o,--output", m_output, "Output job file (.vxp)")->required()->check(nonEmptyPath());

    m_preview = app.add_subcommand("preview", "An animated GIF of the views, or with .png a contact sheet");
    m_preview->add_option("package", m_package, "The package's .vxv file")->required()->check(nonEmptyPath());
    m_preview->add_option("-o,--output", m_output, "Output .gif or .png")->required()->check(nonEmptyPath());
    m_preview->add_option("--delay", m_delay, "GIF: hundredths of a second each view shows")->capture_default_str()
        ->check(CLI::Range(0, 65535));
    m_preview->add_option("--size", m_size, "Largest side of the preview in pixels (0: full size for GIF, 256 a thumbnail for PNG)")
        ->check(CLI::Range(0, 65535));
}

bool PackageCommands::wasChosen() const
{
    for (CLI::App* command : {m_info, m_interlace, m_job, m_preview})
        if (command && command->parsed())
            return true;
    return false;
}

int PackageCommands::run(HostSession& session)
{
    std::string error;
    if (!HostChecks::readableFile(absolute(m_package), error))
        return HostText::fail(error);
    if (!m_info->parsed() && !HostChecks::writableFile(absolute(m_output), error))
        return HostText::fail(error);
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
    std::string error;
    auto image = session.loadImage(absolute(m_package), error);
    if (!image)
        return HostText::fail(error);
    AVXProductionParams params;
    image->getProductionParams(params);
    const ABitmap* first = image->getFrame(0);
    int width = first ? first->getWidth() : 0;
    int height = first ? first->getHeight() : 0;

    nlohmann::ordered_json info;
    info["package"] = image->getFilePath().str();
    info["name"] = image->getName().str();
    info["views"] = image->getNumberOfFrames();
    info["width"] = width;
    info["height"] = height;
    info["format"] = hasMask(*image) ? "colour with mask" : "colour";
    info["packageType"] = image->getPackageType();
    info["packageTypeText"] = packageTypeText(image->getPackageType());
    info["nearDepth"] = image->getNearDepth();
    info["farDepth"] = image->getFarDepth();
    info["print"] = {{"widthInches", params.m_width},   {"dpi", params.m_dpi},
                     {"lpi", params.m_lpi},             {"rotate", params.m_rotate != 0},
                     {"horizontalFlip", params.m_horizontalFlip != 0},
                     {"output", params.m_finalImageFullName.str()}};
    if (m_json) {
        std::cout << info.dump(2) << "\n";
        return 0;
    }
    std::cout << "Package:      " << image->getFilePath().str() << "\n"
              << "Views:        " << image->getNumberOfFrames() << "\n"
              << "Size:         " << width << " x " << height << " pixels\n"
              << "Format:       " << info["format"].get<std::string>() << "\n"
              << "Type:         " << packageTypeText(image->getPackageType()) << "\n";
    if (image->getPackageType() == AVXImage::kPackageWithDepth)
        std::cout << "Depths:       near " << image->getNearDepth() << ", far " << image->getFarDepth() << "\n";
    std::cout << "Print width:  " << HostText::number(params.m_width) << " in\n"
              << "Printer DPI:  " << HostText::number(params.m_dpi) << "\n"
              << "Lens LPI:     " << HostText::number(params.m_lpi) << "\n"
              << "Rotate:       " << (params.m_rotate ? "yes" : "no") << "\n"
              << "Flip:         " << (params.m_horizontalFlip ? "yes" : "no") << "\n";
    if (!params.m_finalImageFullName.IsEmpty())
        std::cout << "Output TIFF:  " << params.m_finalImageFullName.str() << "\n";
    return 0;
}

int PackageCommands::runInterlace(HostSession& session)
{
    std::string error;
    if (!interlace(session, absolute(m_package), absolute(m_output), m_print, error))
        return HostText::fail(error);
    std::cout << "Interlaced print written: " << absolute(m_output) << "\n";
    return 0;
}

int PackageCommands::runJob(HostSession& session)
{
    std::string error;
    if (!writeJob(session, absolute(m_package), absolute(m_output), error))
        return HostText::fail(error);
    std::cout << "Job file written: " << absolute(m_output) << "\n";
    return 0;
}

int PackageCommands::runPreview(HostSession& session)
{
    std::string error;
    if (!writePreview(session, absolute(m_package), absolute(m_output), m_delay, m_size, error))
        return HostText::fail(error);
    std::cout << "Preview written: " << absolute(m_output) << "\n";
    return 0;
}

bool PackageCommands::interlace(HostSession& session, const std::string& vxv, const std::string& output,
                                const PrintOverrides& overrides, std::string& error)
{
    auto image = session.loadImage(vxv, error);
    if (!image)
        return false;
    AVXProductionParams params;
    image->getProductionParams(params);
    if (overrides.lpi)
        params.m_lpi = *overrides.lpi;
    if (overrides.dpi)
        params.m_dpi = *overrides.dpi;
    if (overrides.width)
        params.m_width = *overrides.width;
    if (overrides.rotate)
        params.m_rotate = 1;
    if (overrides.flip)
        params.m_horizontalFlip = 1;
    AString message;
    message.LoadStringA(vxres::kFailedToInterlace);
    std::string why;
    if (!params.isUsable(why)) {
        error = withReason(message, why).str();
        return false;
    }
    // The settings go to the working copy only: the package on disk keeps its own.
    image->setProductionParams(params);

    AProgressReporter progress(1, 1, "Interlacing: ");
    if (image->interlaceToTIFF(AFilePath(output.c_str()), 0.0, &progress))
        return true;
    if (progress.checkCancel()) {
        error = "cancelled";
        return false;
    }
    error = withReason(message, image->getLastErrorText()).str();
    return false;
}

bool PackageCommands::writeJob(HostSession& session, const std::string& vxv, const std::string& output,
                               std::string& error)
{
    auto image = session.loadImage(vxv, error);
    if (!image)
        return false;
    AFilePath target(output.c_str());
    AProgressReporter progress(1, 1, "Job file: ");
    if (image->saveAsVXP(target, &progress))
        return true;
    error = progress.checkCancel() ? "cancelled"
                                   : "Failed to write the job file " + output + "\n" + image->getLastErrorText();
    return false;
}

bool PackageCommands::writePreview(HostSession& session, const std::string& vxv, const std::string& output,
                                   int delay, int size, std::string& error)
{
    auto image = session.loadImage(vxv, error);
    if (!image)
        return false;
    std::vector<const ABitmap*> frames;
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        frames.push_back(image->getFrame(i));
    AFilePath target(output.c_str());
    std::string extension = fs::path(output).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".png") {
        AContactSheetOptions options;
        if (size > 0)
            options.thumbnailSize = size;
        return ABitmapContactSheetWriter::write(frames, target, options, error);
    }
    if (extension == ".gif") {
        AAnimatedGifOptions options;
        options.delay = delay;
        options.maxSide = size;
        return AAnimatedGifWriter::write(frames, target, options, error);
    }
    error = "the preview must be a .gif (animation) or a .png (contact sheet): " + output;
    return false;
}
