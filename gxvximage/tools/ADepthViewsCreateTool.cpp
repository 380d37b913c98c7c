/*
 * Turns the two selected bitmaps, a picture and its grey depth map, into a new 3D image and places
 * it beside the picture. onToolStart runs isValid, then whyNotDepthMap, then askSettings, then
 * makeImage, then placeImage. It ends the tool on every return. makeImage streams both bitmaps
 * into a DepthViewsRenderer, writes a temporary views package and loads it into an AVXImage.
 * rendererSettings turns the user's Settings into the library's and is also used for validation
 * and for previews. m_settings changes only when the dialog is accepted.
 */
#include "tools/ADepthViewsCreateTool.h"

#include "tools/ABitmapRows.h"
#include "tools/AStreamedRows.h"

#include "base/VxClassNames.h"
#include "base/VxStringIds.h"
#include "composition/AUROP_SelectSwap.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "package/ATemporaryPackage.h"
#include "package/AViewsPackageWrapper.h"
#include "ui/ADepthViewsOptionsDlg.h"
#include "ui/VxFailureBox.h"

#include "host/formats/APictureFilePixels.h"
#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/progress/AProgressReporter.h"
#include "mfc/AfxMessageBox.h"
#include "pxrl/HTOBitmap.h"

#include "doz/compose/DepthMapRows.h"
#include "doz/compose/DepthViewsRenderer.h"
#include "doz/compose/Parallax.h"
#include "doz/store/ViewsPackage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

const AString ADepthViewsCreateTool::m_ClassName(vxnames::kDepthViewsCreateTool);

namespace {

// Matches exact class names, so only these two bitmap classes qualify.
bool isBitmapClass(const ARoot* object)
{
    if (!object)
        return false;
    const AString& name = object->getClassName();
    return name == "ABitmap" || name == "ATransparentBitmap";
}

// For example, 4000 and 3000 give "4000 x 3000".
std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Where the map has colour, as "x, y"; empty when it is grey throughout.
std::string colouredPixel(const HTOBitmap& map)
{
    // Rows are scanned from the top, and the first coloured pixel found is reported; a negative
    // column from colouredPixel means the row is grey.
    for (int y = 0; y < map.height(); ++y)
        if (const int x = ABitmapRows::colouredPixel(map.row(y), map.width(), map.bytesPerPixel()); x >= 0)
            return std::to_string(x) + ", " + std::to_string(y);
    return {};
}

}  // namespace

// The library's depths are positive behind the print, the user's in front, as a composite
// view's members' are (AVXComposition hands them over negated the same way).
vx_doz::DepthViewsRenderer::Settings ADepthViewsCreateTool::rendererSettings(const Settings& settings,
                                                                             int width, double widthInches)
{
    vx_doz::DepthViewsRenderer::Settings s;
    s.views = settings.views;
    // The user's near 0.5 in front becomes -0.5 for the library, and far -0.5 becomes 0.5 behind.
    s.nearDepth = -settings.nearDepth;
    s.farDepth = -settings.farDepth;
    s.blackIsNear = settings.blackIsNear;
    s.widthInches = widthInches;
    // The resolution as a composite view of the new image would take it: the image's pixels
    // over its print width as the package stores it (a float), and the canvas's inches back.
    const double dpi = double(width) / double(float(widthInches));
    s.pixelsPerDepthStep =
        vx_doz::Parallax::pixelsPerDepthStep(double(width) / (double(width) / dpi), s.views);
    return s;
}

ADepthViewsCreateTool::ADepthViewsCreateTool()
{
    setDirtySelection(1);
    loadToolName(vxres::kCreateDepthViews);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconViewPackage);
}

ADepthViewsCreateTool::~ADepthViewsCreateTool() = default;

ARoot* ADepthViewsCreateTool::stcreateInstance()
{
    // Allocation failure yields null rather than an exception.
    return new (std::nothrow) ADepthViewsCreateTool();
}

int ADepthViewsCreateTool::isValid()
{
    if (!ATool::isValid())
        return 0;
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view ? view->getSelection() : nullptr;
    // Order matters: child 0 is taken as the picture and child 1 as the map.
    return selection && selection->numberOfSelected() == 2 && isBitmapClass(selection->getSelectedChild(0)) &&
                   isBitmapClass(selection->getSelectedChild(1))
               ? 1
               : 0;
}

std::string ADepthViewsCreateTool::whyNotDepthMap(const ABitmap& picture, const ABitmap& map)
{
    const int w = map.getWidth(), h = map.getHeight();
    // Only a map of at most one pixel each way is refused here; a 1 x N map goes on to the shape
    // check.
    if (w <= 1 && h <= 1)
        return "the depth map is a single pixel, which places nothing at any depth";
    const int pw = picture.getWidth(), ph = picture.getHeight();
    // Shapes within a pixel of each other are the same shape rounded.
    if (std::abs(double(w) * ph - double(h) * pw) >= std::max(pw, ph))
        return "the depth map is " + sizeText(w, h) + " pixels, another shape than the picture's " +
               sizeText(pw, ph);
    // A map read from its file as it is used is checked row by row then.
    if (APictureFilePixels::streamableOf(map))
        return {};
    // A map not streamed from its file must have readable pixels for the grey scan below.
    const HTOBitmap* pixels = map.getPixelsToRead();
    if (!pixels)
        return "the depth map's pixels cannot be read: " + map.lastError();
    if (std::string at = colouredPixel(*pixels); !at.empty())
        return "the depth map is not grey: it has colour at pixel " + at;
    return {};
}

gxv::Expected<ADepthViewsCreateTool::PictureAndMap>
ADepthViewsCreateTool::readPictureAndMap(const std::string& picturePath, const std::string& mapPath)
{
    // Both are read from their files only as they are used; a 16-bit grey map keeps its levels,
    // so that depth steps finer than 8 bits hold.
    auto map = APictureFilePixels::makeBitmap(mapPath, true);
    // The map is read first, so if it fails the picture file is never opened.
    if (!map)
        return map.status();
    auto picture = APictureFilePixels::makeBitmap(picturePath, false);
    if (!picture)
        return picture.status();
    PictureAndMap read;
    read.map = std::move(*map);
    read.picture = std::move(*picture);
    return read;
}

gxv::Expected<std::unique_ptr<AVXImage>>
ADepthViewsCreateTool::makeImage(const ABitmap& picture, const ABitmap& map, const Settings& settings,
                                 double widthInches, const std::string& name, AProgressReporter* progress)
{
    // Whatever stopped the work, a cancel of the user's is told as theirs.
    auto failed = [progress](std::string reason) {
        return progress && progress->checkCancel() ? gxv::Status::cancelled()
                                                   : gxv::Status::failure(std::move(reason));
    };
    AStreamedRows::Rows pictureRows, mapLevels;
    // Failures here and below go through failed, so a cancel shows as a cancel rather than an
    // error.
    if (const gxv::Status opened = AStreamedRows::ofPictureAndMap(picture, map, pictureRows, mapLevels);
        !opened)
        return failed(opened.reason());
    const int width = pictureRows->width();
    // The map is brought to the picture's full size, with the user's smoothing.
    vx_doz::DepthMapRows mapRows(*mapLevels, width, pictureRows->height(), settings.smoothPixels);
    vx_doz::DepthViewsRenderer renderer(*pictureRows, mapRows,
                                        rendererSettings(settings, width, widthInches));
    if (progress) {
        progress->setPrefix(vxres::kRenderingViews);
        // Returning false stops the rendering. Rendering fills 0 to 90 percent of the bar, so 50
        // percent shows as 45, and the load below fills the last 10.
        renderer.SetProgress([progress](int percent) {
            if (progress->checkCancel())
                return false;
            progress->setProgress(nullptr, percent * 9 / 10);
            return true;
        });
    }
    gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> wrapper = ATemporaryPackage::make(
        [&](const std::string& folder,
            const std::string& packageName) -> gxv::Expected<vx_doz::ViewsPackage*> {
            // The renderer writes the package into the folder and name the temporary package
            // supplies; null means it failed, and its error text becomes the reason.
            if (vx_doz::ViewsPackage* package = renderer.CreateViewsPackage(folder, packageName))
                return package;
            return gxv::Status::failure(renderer.GetLastErrorText());
        },
        "rendering views");
    if (!wrapper)
        return failed(wrapper.reason());
    auto image = std::make_unique<AVXImage>();
    // The package is handed from the wrapper to the image, and the load reports progress from 90
    // over a span of 10.
    if (!image->load(wrapper->release(), progress, 90, 10))
        return failed("the rendered views cannot be loaded: " + image->getLastErrorText());
    AVXProductionParams params;
    // Orientation 1 means horizontal lenses.
    params.setPrint(widthInches, settings.printerDpi, settings.lensLpi, settings.lensOrientation == 1);
    image->setProductionParams(params);
    image->setName(name.c_str());
    return image;
}

bool ADepthViewsCreateTool::askSettings(const ABitmap& picture, double& widthInches, std::string& name)
{
    ADepthViewsOptionsDlg dlg;
    // The print width is seeded from the picture's bounding box width; the other fields come from
    // the settings of the last accepted run.
    dlg.m_outputWidth = picture.getBoundingBox().Width();
    dlg.m_lensLpi = m_settings.lensLpi;
    dlg.m_printerResolution = m_settings.printerDpi;
    dlg.m_orientation = m_settings.lensOrientation;
    dlg.m_numberOfViews = m_settings.views;
    dlg.m_near = m_settings.nearDepth;
    dlg.m_far = m_settings.farDepth;
    dlg.m_blackNear = m_settings.blackIsNear ? 1 : 0;
    dlg.m_smooth = m_settings.smoothPixels;
    AString proposed;
    // The counter advances whatever the user answers, so the next proposal is "Depth2" even after
    // a cancel.
    proposed.Format("%s%d", "Depth", m_packageCounter);
    dlg.m_name = proposed.c_str();
    ++m_packageCounter;

    Settings chosen;
    const bool accepted = dlg.askUntilUsable([&] {
        // The aggregate follows Settings' field order: LPI, DPI, orientation, views, near, far,
        // black-is-near, smoothing. Reordering the struct would silently mix these up.
        chosen = {dlg.m_lensLpi, dlg.m_printerResolution, dlg.m_orientation, dlg.m_numberOfViews, dlg.m_near,
                  dlg.m_far,     dlg.m_blackNear != 0,    dlg.m_smooth};
        AVXProductionParams params;
        params.setPrint(dlg.m_outputWidth, dlg.m_printerResolution, dlg.m_lensLpi, dlg.horizontalLenses());
        // Print parameters are checked first, then whether the depths fit at the picture's pixel
        // width and the chosen print width.
        if (std::string why = params.whyUnusable(); !why.empty())
            return why;
        return vx_doz::DepthViewsRenderer::whyUnplaceable(
            rendererSettings(chosen, picture.getWidth(), dlg.m_outputWidth), picture.getWidth());
    });
    if (!accepted)
        return false;
    // Only an accepted dialog replaces the kept settings.
    m_settings = chosen;
    widthInches = dlg.m_outputWidth;
    name = dlg.m_name;
    return true;
}

int ADepthViewsCreateTool::onToolStart()
{
    // Every return goes through end, so the tool always ends itself.
    auto end = [this](int result) {
        notifyEnd();
        return result;
    };
    auto fail = [&](const std::string& why) {
        showFailure(AString::loadString(vxres::kFailedToCreateViewsPackage), why, MB_ICONSTOP);
        return end(0);
    };
    if (!isValid())
        return fail("select a picture and then its depth map");
    ASelection* selection = ADocView::GetActiveView()->getSelection();
    // These casts rely on isValid having checked both children's class names.
    const auto* picture = static_cast<const ABitmap*>(selection->getSelectedChild(0));
    const auto* map = static_cast<const ABitmap*>(selection->getSelectedChild(1));
    if (std::string why = whyNotDepthMap(*picture, *map); !why.empty())
        return fail(why);

    double widthInches = 0;
    std::string name;
    // A cancelled dialog counts as success: 1 and no message.
    if (!askSettings(*picture, widthInches, name))
        return end(1);
    gxv::Expected<std::unique_ptr<AVXImage>> made = [&] {
        // The progress reporter lives only while the image is made, so it is gone before any
        // failure box appears.
        AProgressReporter progress(1, 1, vxres::kCreating);
        return makeImage(*picture, *map, m_settings, widthInches, name, &progress);
    }();
    // A cancelled progress returns 0 with no message.
    if (made.status().isCancelled())
        return end(0);
    if (!made)
        return fail(made.reason());
    std::unique_ptr<AVXImage>& image = *made;
    // Beside the picture, which it shows in depth.
    const AFRect box = picture->getBoundingBox();
    const AFRect own = image->getBoundingBox();
    // The image's left edge is moved to the picture's right edge, with the tops aligned.
    image->move(box.right - own.left, box.top - own.top);
    if (!placeImage(image.get()))
        return fail("the 3D image could not be put in the document");
    // Once placed, the document holds the image; on any earlier return the unique_ptr deletes it.
    image.release();
    return end(1);
}

bool ADepthViewsCreateTool::placeImage(AVXImage* image)
{
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view->getSelection();
    ADocument* document = view->GetDocument();
    ADatabase* db = selection->getDatabase();
    // The image can go only into the database that belongs to the active view's document.
    if (!document || !db || db->getOwnerDocument() != document)
        return false;
    AObList before;
    selection->getSelectedChildren(before);
    // Each preChangeObject is closed either by abortChangeObject on failure or by postChangeObject
    // below.
    if (!preChangeObject(0, nullptr))
        return false;
    if (!db->insertObject(image, nullptr, 0, 0)) {
        abortChangeObject();
        return false;
    }
    selection->resetSelection(0);
    if (db->hasObjectFlag(kObjRecordUndo)) {
        AObList after;
        after.AddTail(image);
        // The undo op swaps the old selection for the new image, and is recorded only when the
        // database records undo.
        document->getUndoList().addOp(new AUROP_SelectSwap(document, before, after));
    }
    postChangeObject(getToolName().c_str(), 0, 2);
    selection->addSelection(image, 0, 1);
    return true;
}
