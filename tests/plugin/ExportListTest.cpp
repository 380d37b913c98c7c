// Loads the built module exactly as gxhost does and checks the export list the host reads.
#include "host/core/APlugInModule.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Kind, flags, class, edit tool, name and icon resources, version.
using ExpectedRow = std::tuple<int32_t, int32_t, const char*, const char*, unsigned, unsigned, int>;

// Every registration, in the order the host expects them.
const ExpectedRow kExpected[] = {{4, 0, "AVXImportFilter", nullptr, 0, 0, 60},
                                 {5, 0, "AVXVExportFilter", nullptr, 0, 0, 60},
                                 {2, 0, "AVXImageEditTool", nullptr, 0, 0, 60},
                                 {1, 0x1000, "AVXImage", "AVXImageEditTool", 12408, 5388, 70},
                                 {2, 0, "AMotionViewCreateTool", nullptr, 0, 0, 60},
                                 {2, 0, "APitchTestTool", nullptr, 0, 0, 60},
                                 {2, 0, "AVXCompositionEditTool", nullptr, 0, 0, 60},
                                 {1, 0x1000, "AVXComposition", "AVXCompositionEditTool", 12555, 5401, 70},
                                 {2, 0, "AVXCompositionCreateTool", nullptr, 0, 0, 60},
                                 {2, 0, "ADepthViewsCreateTool", nullptr, 0, 0, 60}};

}  // namespace

TEST(ExportList, RowsFollowTheHostOrderAndLayout)
{
    auto loaded = APlugInModule::load((std::filesystem::current_path() / "gxvximage.so").string());
    ASSERT_TRUE(loaded) << loaded.reason();
    const auto& module = *loaded;
    const APlugInExportEntry* list = module->exportList();

    // The opening row carries only its kind.
    EXPECT_TRUE(list[0].kind == 3 && list[0].flags == 0 && !list[0].className && !list[0].createInstance);

    // Exactly the expected registrations, in order, each with its fields and a factory that
    // makes an object of its class and version.
    const auto rows = module->registrations();
    ASSERT_EQ(rows.size(), std::size(kExpected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const APlugInExportEntry* row = rows[i];
        const auto [kind, flags, className, editTool, nameId, iconId, version] = kExpected[i];
        ASSERT_STREQ(row->className, className) << "row " << i + 1;
        ASSERT_TRUE(row->createInstance && row->getDisplayNameID && row->getDisplayIconID) << className;
        std::unique_ptr<ARoot> made(row->createInstance());
        ASSERT_NE(made, nullptr) << className;
        auto text = [](const char* s) { return std::string(s ? s : "(none)"); };
        EXPECT_EQ(std::tuple(row->kind, row->flags, text(row->editToolClassName), row->getDisplayNameID(),
                             row->getDisplayIconID(), made->getClassName().str(), made->getVersion()),
                  std::tuple(kind, flags, text(editTool), nameId, iconId, std::string(className), version));
    }

    // The closing row is all zero.
    const APlugInExportEntry& end = list[rows.size() + 1];
    EXPECT_TRUE(end.kind == 0 && end.flags == 0 && !end.className && !end.editToolClassName &&
                !end.createInstance && !end.getDisplayNameID && !end.getDisplayIconID);

    // Other modules link to both listed flattening forms by name.
    void* handle = dlopen(module->path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    for (const char* form :
         {"_ZN14AVXComposition27createFlattenedViewsPackageEiP17AProgressReporter",
          "_ZN14AVXComposition27createFlattenedViewsPackageER9AFilePathiP17AProgressReporter"})
        EXPECT_NE(dlsym(handle, form), nullptr) << form;
    dlclose(handle);
}

// What makes a list malformed is the registry's own test; here a module that is not there.
TEST(ExportList, AMissingModuleIsRefusedWithItsCause)
{
    auto loaded = APlugInModule::load("/nonexistent/gxvximage.so");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.reason().find("cannot load module"), std::string::npos);
}
