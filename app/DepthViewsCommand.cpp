/*
 * Drives the depth map tool the way a user would. run first checks that both inputs are readable
 * and the output folder usable. placePictures then puts the picture and the map into the session's
 * document and selects them. A dialog script built from the options answers the tool's settings
 * dialog, and after runTool the new 3D image must be the first selected child. The name the tool
 * gave that image names both the package folder and its .vxv file.
 */
#include "DepthViewsCommand.h"

#include "HostChecks.h"
#include "HostSession.h"
#include "HostText.h"

#include "image/AVXImage.h"
#include "tools/ADepthViewsCreateTool.h"
#include "ui/ADepthViewsOptionsDlg.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/progress/AProgressReporter.h"
#include "mfc/DialogScript.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Settings = ADepthViewsOptionsDlg;

}  // namespace

void DepthViewsCommand::addTo(CLI::App& app)
{
    m_command =
        app.add_subcommand("depth-views", "Make a 3D image (views package) from a picture and its depth map");
    using namespace HostChecks;
    m_command->add_option("picture", m_picture, "PNG, JPEG or TIFF picture")
        ->required()
        ->check(nonEmptyPath());
    m_command->add_option("depthmap", m_map, "Grey PNG, JPEG or TIFF depth map (8 or 16 bits), white near")
        ->required()
        ->check(nonEmptyPath());
    m_command->add_option("-o,--output", m_folder, "Folder the package folder is made in")
        ->required()
        ->check(nonEmptyPath());
    // When --name is absent, no name is typed and the dialog keeps its own value.
    m_command->add_option("--name", m_name, "Package name (default: Depth1)")->check(packageName());
    m_command->add_option("--views", m_views, "Number of views")
        ->capture_default_str()
        ->check(CLI::Range(Settings::kMinViews, Settings::kMaxViews));
    m_command->add_option("--near", m_near, "Depth of the map's near end, inches in front of the print")
        ->capture_default_str()
        ->check(HostChecks::finiteNumber());
    m_command->add_option("--far", m_far, "Depth of the map's far end, inches (negative: behind the print)")
        ->capture_default_str()
        ->check(HostChecks::finiteNumber());
    // lpi, dpi and width are optional; only those given are typed into the dialog.
    m_command->add_option("--lpi", m_lpi, "Lenses per inch of the lens sheet (default 15)")
        ->check(positiveUpTo(kMaxLpi));
    m_command->add_option("--dpi", m_dpi, "Printer resolution in dots per inch (default 600)")
        ->check(positiveUpTo(kMaxDpi));
    m_command->add_option("--width", m_width, "Print width in inches (default: the picture's width)")
        ->check(positiveUpTo(kMaxInches));
    m_command->add_flag("--black-near", m_blackNear, "Black is near in the map (white is by default)");
    m_command->add_option("--smooth", m_smooth, "Soften the map's edges over this many pixels")
        ->capture_default_str()
        ->check(CLI::Range(0, Settings::kMaxSmooth));
}

// readPictureAndMap yields both bitmaps or a failure. Each bitmap is named after its file's stem
// (in/face.png gives face), inserted into database 0 and added to a cleared selection, picture
// before map.
gxv::Status DepthViewsCommand::placePictures(HostSession& session) const
{
    gxv::Expected<ADepthViewsCreateTool::PictureAndMap> read =
        ADepthViewsCreateTool::readPictureAndMap(m_picture, m_map);
    if (!read)
        return read.status();
    std::unique_ptr<ABitmap>&picture = read->picture, &map = read->map;
    picture->setName(fs::path(m_picture).stem().string().c_str());
    map->setName(fs::path(m_map).stem().string().c_str());
    ADatabase* database = session.document().getDatabase(0);
    ASelection* selection = session.view().getSelection();
    selection->resetSelection(0);
    // Iterates over pointers to the two unique_ptrs, so release acts on read's own members.
    for (std::unique_ptr<ABitmap>* bitmap : {&picture, &map}) {
        // The raw pointer is taken before release, so it can still be selected after the database
        // has it.
        ABitmap* placed = bitmap->get();
        if (!database->insertObject(bitmap->release()))
            return gxv::Status::failure("cannot place the picture and its map in the document");
        selection->addSelection(placed, 0, 0);
    }
    return {};
}

int DepthViewsCommand::run(HostSession& session)
{
    // Paths are made absolute only for the checks and their messages; placePictures reads the
    // paths as typed.
    for (const std::string& path : {m_picture, m_map})
        if (gxv::Status readable = HostChecks::readableFile(fs::absolute(path).string()); !readable)
            return HostText::fail(readable);
    if (gxv::Status usable = HostChecks::usableFolder(fs::absolute(m_folder).string()); !usable)
        return HostText::fail(usable);
    if (gxv::Status placed = placePictures(session); !placed)
        return HostText::fail(placed);

    // Optional fields are typed only when given; views, near, far and smooth always hold a value,
    // so they are always typed.
    DialogScript settings;
    if (!m_name.empty())
        settings.type(Settings::kNameEdit, m_name);
    if (m_lpi)
        settings.type(Settings::kLensLpiEdit, HostText::number(*m_lpi));
    if (m_dpi)
        settings.type(Settings::kResolutionEdit, HostText::number(*m_dpi));
    if (m_width)
        settings.type(Settings::kOutputWidthEdit, HostText::number(*m_width));
    settings.type(Settings::kNumberOfViewsEdit, std::to_string(m_views))
        .type(Settings::kNearEdit, HostText::number(m_near))
        .type(Settings::kFarEdit, HostText::number(m_far))
        .type(Settings::kSmoothEdit, std::to_string(m_smooth));
    // The checkbox is clicked only when the flag is set; otherwise it is not touched.
    if (m_blackNear)
        settings.click(Settings::kBlackNearCheck);
    // ok() comes last, so every field is set before the dialog is confirmed; the script is
    // registered before runTool opens the dialog.
    settings.ok();
    session.responder().addDialog(Settings::IDD, settings);

    if (gxv::Status ran = session.runTool("ADepthViewsCreateTool"); !ran)
        return HostText::fail(ran);
    // The tool's result is read from the selection: it must be a 3D image at selection index 0, or
    // the command fails.
    auto* image = dynamic_cast<AVXImage*>(session.view().getSelection()->getSelectedChild(0));
    if (!image)
        return HostText::fail("the tool made no 3D image");
    const std::string name = image->getName().str();
    // With image name Depth1 and -o out, the package is saved as out/Depth1/Depth1.vxv, made
    // absolute.
    const fs::path packageFolder = fs::absolute(m_folder) / name;
    HostChecks::MadeFolders made;
    if (gxv::Status folder = made.make(packageFolder); !folder)
        return HostText::fail(folder);
    const fs::path vxv = packageFolder / (name + ".vxv");
    AProgressReporter saving(1, 1, "Saving: ");
    if (!image->saveAs(AFilePath(vxv.string().c_str()), &saving))
        return HostText::fail(HostText::stopped(saving, "Unable to write view package to disk: " +
                                                            vxv.string() + "\n" + image->getLastErrorText()));
    // Kept only after a successful save; on a failed save, made removes the folders it created
    // while they are still empty.
    made.keep();
    // The depth range printed is the one asked for, far end first.
    std::cout << "Views package written: " << vxv.string() << " (" << image->getNumberOfFrames()
              << " views, depths " << m_far << " to " << m_near << " inches)\n";
    return 0;
}
