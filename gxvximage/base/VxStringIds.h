// Resource IDs of the module's strings and bitmaps. The texts live in VxStringTable.cpp.
#pragma once

namespace vxres {

// Strings
inline constexpr unsigned kVexelViewPackageFilter = 12407;  // save dialog file type
inline constexpr unsigned kViewPackage = 12408;             // display name of a 3D image
// String IDs are listed in rising order with gaps between groups, and every value in this block is
// distinct. A new string goes where its number falls and must not reuse one already taken.
inline constexpr unsigned kWriteViewPackageToDisk = 12416;
inline constexpr unsigned kAddVectorsTo = 12442;
inline constexpr unsigned kUnableToWriteViewPackage = 12443;
inline constexpr unsigned kSelectOnlyOne3DImage = 12447;
// The two failure messages for import and export take consecutive IDs, 12456 and 12457. The
// progress verbs for importing, exporting and applying follow directly at 12458 to 12460.
inline constexpr unsigned kFailedToImportViewPackage = 12456;
inline constexpr unsigned kFailedToExportViewPackage = 12457;
inline constexpr unsigned kImporting = 12458;
inline constexpr unsigned kExporting = 12459;
inline constexpr unsigned kApplying = 12460;
inline constexpr unsigned kCreateMotionView = 12469;
inline constexpr unsigned kNearestNeighbor = 12473;
inline constexpr unsigned kBilinear = 12474;
inline constexpr unsigned kResizing = 12477;
inline constexpr unsigned kCreating = 12478;
// The three package types take consecutive IDs, 12480 to 12482, in the order none, plain, 3D
// image.
inline constexpr unsigned kPackageTypeNone = 12480;
inline constexpr unsigned kPackageTypePlain = 12481;
inline constexpr unsigned kPackageType3DImage = 12482;
// Start and stop preview are a pair one apart, 12484 and 12485.
inline constexpr unsigned kStartPreview = 12484;
inline constexpr unsigned kStopPreview = 12485;
inline constexpr unsigned kInterlaceSettings = 12486;
inline constexpr unsigned kApplyToAllFrames = 12488;
inline constexpr unsigned kInsertFramesTo = 12489;
inline constexpr unsigned kPitchTest = 12498;
inline constexpr unsigned kGeneratingJobFile = 12550;
inline constexpr unsigned kTiffFilesFilter = 12551;
inline constexpr unsigned kCompositeView = 12555;
inline constexpr unsigned kCreateCompositeView = 12556;
inline constexpr unsigned kViewsColumn = 12557;
inline constexpr unsigned kDepthsColumn = 12558;
inline constexpr unsigned kChange = 12559;
inline constexpr unsigned kViewPackageDoesNotExist = 12560;
inline constexpr unsigned kFlattenCompositeView = 12561;
inline constexpr unsigned kFailedToFlattenCompositeView = 12562;
inline constexpr unsigned kOnlyOne3DPackage = 12565;
inline constexpr unsigned kFailedToInterlace = 12570;
inline constexpr unsigned kLoadingViewPackage = 12581;
inline constexpr unsigned kConverting = 12601;
inline constexpr unsigned kFailedToCreateViewsPackage = 12602;
inline constexpr unsigned kImagesHaveDifferentSizes = 12603;
inline constexpr unsigned kSettingsCannotBeUsed = 12604;
inline constexpr unsigned kUntitled = 12648;
inline constexpr unsigned kRemoveFramesFrom = 12652;
inline constexpr unsigned kIccProfilesFilter = 12700;  // printer profile file type
inline constexpr unsigned kIntentPerceptual = 12701;   // rendering intents, in ColorTransform's order
// The remaining intents follow one apart, so the four cover 12701 to 12704 with none skipped.
// Moving one would break the run that matches ColorTransform's order.
inline constexpr unsigned kIntentRelative = 12702;
inline constexpr unsigned kIntentSaturation = 12703;
inline constexpr unsigned kIntentAbsolute = 12704;
inline constexpr unsigned kCreateDepthViews = 12710;
inline constexpr unsigned kRenderingViews = 12711;
// This is the only string ID outside the 12xxx block. It still comes last, keeping the list in
// rising order.
inline constexpr unsigned kPitchTestPrompt = 52148;

// Bitmaps and icons
inline constexpr unsigned kIconViewPackage = 5388;
// None of the icon IDs is 0, the value VX_CLASS_IDENTITY takes to mean no icon. None of them
// repeats a string ID either.
inline constexpr unsigned kIconPitchTest = 5394;
inline constexpr unsigned kIconCompositeView = 5401;

}  // namespace vxres
