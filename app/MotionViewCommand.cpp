#include "MotionViewCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "image/AVXImage.h"
#include "package/AOutputGuard.h"
#include "package/APackagePathCheck.h"
#include "ui/AMotionViewOptionsDlg.h"
#include "ui/AResizeOptionsDlg.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileReader.h"
#include "host/model/ADatabase.h"
#include "host/progress/AProgressReporter.h"
#include "mfc/AfxTypes.h"
#include "mfc/DialogScript.h"
#include "work/Workers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The dialogs the tool asks, answered for the user.
using Settings = AMotionViewOptionsDlg;
enum : int {
    kSettingsDialog = Settings::IDD,
    kViewName = Settings::kNameEdit,
    kLensLpi = Settings::kLensLpiEdit,
    kPrinterDpi = Settings::kResolutionEdit,
    kOutputWidth = Settings::kOutputWidthEdit,
    kVertical = Settings::kVerticalRadio,
    kHorizontal = Settings::kHorizontalRadio,
    kResizeDialog = AResizeOptionsDlg::IDD,
};

// Every picture is brought to the first one's size. A picture of another shape is stretched,
// which the user is told before it happens; a first picture a pixel wide or high is refused as
// the size for the others, which would be shrunk to nothing.
gxv::Status checkSizes(const std::vector<std::string>& pictures,
                       const std::vector<std::unique_ptr<ABitmap>>& bitmaps)
{
    const int width = bitmaps.front()->getWidth();
    const int height = bitmaps.front()->getHeight();
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    for (size_t i = 1; i < bitmaps.size(); ++i) {
        const int w = bitmaps[i]->getWidth();
        const int h = bitmaps[i]->getHeight();
        if (w == width && h == height)
            continue;
        if (width <= 1 || height <= 1)
            return gxv::Status::failure("the first picture, " + pictures.front() + ", is only " + size +
                                        " pixels: the other pictures would be shrunk to it; put a picture of "
                                        "the views' size first");
        // Shapes within a pixel of each other are the same shape rounded.
        if (std::abs(double(w) * height - double(h) * width) >= std::max(w, width)) {
            std::cerr << "gxhost: warning: " << HostText::shown(pictures[i]) << " is " << w << " x " << h
                      << " pixels, another shape than the first picture's " << size
                      << ": it will be stretched to " << size << "\n";
        }
    }
    return {};
}

// Decodes the pictures side by side, one a core: decoding is most of what a motion view costs,
// and each picture's reader is its own. The first picture (in order) that fails is told.
gxv::Expected<std::vector<std::unique_ptr<ABitmap>>> readPictures(const std::vector<std::string>& pictures)
{
    std::vector<std::unique_ptr<ABitmap>> bitmaps(pictures.size());
    std::vector<std::string> errors(pictures.size());
    std::atomic<size_t> next{0};
    const int threads = int(std::min<size_t>(pictures.size(), size_t(gxv::Workers::cores())));
    // A picture's failure is kept with the picture, so that the first in order is told.
    const gxv::Status read = gxv::Workers::share(threads, [&](int) {
        for (size_t i; (i = next++) < pictures.size();) {
            try {
                auto read = readBitmapFile(AFilePath(pictures[i].c_str()));
                if (read)
                    bitmaps[i] = std::move(*read);
                else
                    errors[i] = read.reason();
            } catch (const std::exception& e) {
                errors[i] = pictures[i] + ": " + e.what();
            }
        }
        return gxv::Status::ok();
    });
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!bitmaps[i])
            return gxv::Status::failure(errors[i].empty() ? read.reason() : errors[i]);
    return bitmaps;
}

// Places each picture in the document and selects them all, as a user who imported them would.
gxv::Status placePictures(HostSession& session, const std::vector<std::string>& pictures)
{
    gxv::Expected<std::vector<std::unique_ptr<ABitmap>>> read = readPictures(pictures);
    if (!read)
        return read.status();
    std::vector<std::unique_ptr<ABitmap>>& bitmaps = *read;
    if (bitmaps.empty())
        return gxv::Status::failure("no pictures were given");
    if (gxv::Status sized = checkSizes(pictures, bitmaps); !sized)
        return sized;
    ADatabase* database = session.document().getDatabase(0);
    ASelection* selection = session.view().getSelection();
    selection->resetSelection(0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        std::unique_ptr<ABitmap>& bitmap = bitmaps[i];
        bitmap->setName(fs::path(pictures[i]).stem().string().c_str());
        ABitmap* placed = bitmap.get();
        if (!database->insertObject(bitmap.release()))
            return gxv::Status::failure("cannot place " + pictures[i] + " in the document");
        selection->addSelection(placed, 0, 0);
    }
    return {};
}

}  // namespace

void MotionViewCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("motion-view", "Make a 3D image (views package) from pictures, one view each");
    using namespace HostChecks;
    m_command->add_option("pictures", m_pictures, "PNG, JPEG or TIFF pictures, in view order")
        ->required()
        ->check(nonEmptyPath());
    m_command->add_option("-o,--output", m_folder, "Folder the package folder is made in")
        ->required()
        ->check(nonEmptyPath());
    m_command->add_option("--name", m_name, "Package name (default: Package1)")->check(packageName());
    m_command->add_option("--lpi", m_lpi, "Lenses per inch of the lens sheet (default 15)")
        ->check(positiveUpTo(kMaxLpi));
    m_command->add_option("--dpi", m_dpi, "Printer resolution in dots per inch (default 600)")
        ->check(positiveUpTo(kMaxDpi));
    m_command->add_option("--width", m_width, "Print width in inches (default: the first picture's width)")
        ->check(positiveUpTo(kMaxInches));
    m_command->add_flag("--horizontal", m_horizontal, "Lenses run horizontally");
}

gxv::Expected<std::string>
MotionViewCommand::makeMotionView(HostSession& session, const std::vector<std::string>& pictures,
                                  const std::string& folder, const std::string& name,
                                  std::optional<double> lpi, std::optional<double> dpi,
                                  std::optional<double> width, bool horizontal)
{
    // A page of a file of several ("scan.tif[2]") is checked as the file it is in.
    for (const std::string& picture : pictures)
        if (gxv::Status readable = HostChecks::readableFile(pictureFileOf(fs::absolute(picture).string()));
            !readable)
            return readable;
    if (gxv::Status usable = HostChecks::usableFolder(fs::absolute(folder).string()); !usable)
        return usable;
    if (gxv::Status placed = placePictures(session, pictures); !placed)
        return placed;

    DialogScript settings;
    if (!name.empty())
        settings.type(kViewName, name);
    if (lpi)
        settings.type(kLensLpi, HostText::number(*lpi));
    if (dpi)
        settings.type(kPrinterDpi, HostText::number(*dpi));
    if (width)
        settings.type(kOutputWidth, HostText::number(*width));
    settings.click(horizontal ? kHorizontal : kVertical).ok();
    session.responder().addDialog(kSettingsDialog, settings);
    // Pictures of different sizes are brought to the first one's size, as the tool proposes.
    session.responder().answerMessage("different sizes", IDOK);
    session.responder().addDialog(kResizeDialog, DialogScript().ok());

    if (gxv::Status ran = session.runTool("AMotionViewCreateTool"); !ran)
        return ran;
    auto* image = dynamic_cast<AVXImage*>(session.view().getSelection()->getSelectedChild(0));
    if (!image)
        return gxv::Status::failure("the tool made no 3D image");
    std::string packageName = image->getName().str();
    // The name became a folder and file name: one the file system cannot hold is refused
    // before anything is made.
    if (gxv::Status named = APackagePathCheck::isValidPackageName(packageName); !named)
        return named;
    fs::path packageFolder = fs::absolute(folder) / packageName;
    if (std::string refused =
            AOutputGuard::refusePackage((packageFolder / (packageName + ".vxv")).string(), pictures);
        !refused.empty())
        return gxv::Status::failure(std::move(refused));
    HostChecks::MadeFolders made;
    if (gxv::Status madeFolder = made.make(packageFolder); !madeFolder)
        return madeFolder;
    fs::path vxv = packageFolder / (packageName + ".vxv");
    AProgressReporter progress(1, 1, "Saving: ");
    if (!image->saveAs(AFilePath(vxv.string().c_str()), &progress))
        return HostText::stopped(progress, "Unable to write view package to disk: " + vxv.string() + "\n" +
                                               image->getLastErrorText());
    made.keep();
    return vxv.string();
}

int MotionViewCommand::run(HostSession& session)
{
    const gxv::Expected<std::string> vxv =
        makeMotionView(session, m_pictures, m_folder, m_name, m_lpi, m_dpi, m_width, m_horizontal);
    if (!vxv)
        return HostText::fail(vxv.status());
    std::cout << "Views package written: " << HostText::shown(*vxv) << "\n";
    return 0;
}
