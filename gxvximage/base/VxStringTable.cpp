/*
 * Holds every text the module shows as one static array of pairs, each a resource ID and its text.
 * Two static accessors give access to it: rows() returns the first entry and count() returns how
 * many entries there are, so a caller walks rows()[0] to rows()[count() - 1]. The array sits in an
 * anonymous namespace, so these accessors are the only way other files reach it. Some texts carry
 * %s placeholders that callers fill with AString::format. The \n and | characters inside some
 * texts are part of the text itself.
 */
#include "base/VxStringTable.h"

#include "base/VxStringIds.h"

#include <iterator>

namespace {

using namespace vxres;

// Each resource ID appears once. The array's length comes from its initializer, so adding a row
// needs no other change in this file.
const AStringTableEntry kRows[] = {
    {kVexelViewPackageFilter, "Vexel View Package (*.VXV)\n*.vxv"},
    {kViewPackage, "View Package"},
    {kWriteViewPackageToDisk, "Write view package %s to disk?"},
    {kAddVectorsTo, "Add Vectors to"},
    {kUnableToWriteViewPackage, "Unable to write view package to disk."},
    {kSelectOnlyOne3DImage, "Please select only one 3D Image for export"},
    {kFailedToImportViewPackage, "Failed to import view package %s."},
    {kFailedToExportViewPackage, "Failed to export view package %s."},
    {kImporting, "Importing: "},
    {kExporting, "Exporting: "},
    {kApplying, "Applying: "},
    {kCreateMotionView, "Create Motion View..."},
    {kNearestNeighbor, "Nearest neighbor"},
    {kBilinear, "Bilinear"},
    {kResizing, "Resizing:"},
    {kCreating, "Creating:"},
    {kPackageTypeNone, "None"},
    {kPackageTypePlain, "Plain Package"},
    {kPackageType3DImage, "3D Image"},
    {kStartPreview, "Start Preview"},
    {kStopPreview, "Stop Preview"},
    {kInterlaceSettings, "Interlace Settings..."},
    {kApplyToAllFrames, "Apply to all frames"},
    {kInsertFramesTo, "Insert Frames to"},
    {kPitchTest, "Pitch Test..."},
    {kGeneratingJobFile, "Generating job file..."},
    {kTiffFilesFilter, "TIFF files (*.tif)|*.tif;*.tiff|All Files (*.*)|*.*||"},
    {kIccProfilesFilter, "ICC profiles (*.icc;*.icm)|*.icc;*.icm|All Files (*.*)|*.*||"},
    {kIntentPerceptual, "Perceptual"},
    {kIntentRelative, "Relative colorimetric"},
    {kIntentSaturation, "Saturation"},
    {kIntentAbsolute, "Absolute colorimetric"},
    {kCreateDepthViews, "Create Views from Depth Map..."},
    {kRenderingViews, "Rendering views:"},
    {kCompositeView, "Composite View"},
    {kCreateCompositeView, "Create Composite View..."},
    {kViewsColumn, "Views"},
    {kDepthsColumn, "Depths"},
    {kChange, "Change"},
    {kViewPackageDoesNotExist, "The view package %s does not exist.\nDo you want to find it?"},
    {kFlattenCompositeView, "Flatten Composite View"},
    {kFailedToFlattenCompositeView, "Failed to flatten composite view"},
    {kOnlyOne3DPackage, "Composition must contain only one Lumetra 3D package"},
    {kFailedToInterlace, "Failed to interlace views package"},
    {kLoadingViewPackage, "Loading view package..."},
    {kConverting, "Converting:"},
    {kFailedToCreateViewsPackage, "Failed to create views package."},
    {kImagesHaveDifferentSizes,
     "The images have different sizes (in pixels). They must be resized to the same size."},
    {kSettingsCannotBeUsed, "These settings cannot be used: %s."},
    {kUntitled, "Untitled"},
    {kRemoveFramesFrom, "Remove Frames from"},
    {kPitchTestPrompt, "Create a pitch test bitmap\nPitch Test..."},
};

}  // namespace

const AStringTableEntry* VxStringTable::rows()
{
    // The array has static storage duration, so this pointer stays valid for as long as the module
    // is loaded.
    return kRows;
}

size_t VxStringTable::count()
{
    // std::size takes the element count from the array type at compile time, so it follows any
    // rows that are added or removed.
    return std::size(kRows);
}
