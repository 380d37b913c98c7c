// The names under which the module's classes are registered with the host and written into
// documents. They are part of the file format, and a lower layer sometimes has to recognise a
// class it cannot include (the 3D image asks whether a file was picked for the import filter).
#pragma once

namespace vxnames {
constexpr const char* kImage = "AVXImage";
constexpr const char* kComposition = "AVXComposition";
constexpr const char* kExportFilter = "AVXVExportFilter";
constexpr const char* kImportFilter = "AVXImportFilter";
constexpr const char* kImageEditTool = "AVXImageEditTool";
constexpr const char* kMotionViewCreateTool = "AMotionViewCreateTool";
constexpr const char* kPitchTestTool = "APitchTestTool";
constexpr const char* kCompositionEditTool = "AVXCompositionEditTool";
constexpr const char* kCompositionCreateTool = "AVXCompositionCreateTool";
constexpr const char* kDepthViewsCreateTool = "ADepthViewsCreateTool";
}  // namespace vxnames
