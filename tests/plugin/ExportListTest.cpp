// Loads the built module exactly as gxhost does and checks the export list the host reads.
#include "host/APlugInModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace {

std::string modulePath()
{
    return (std::filesystem::current_path() / "gxvximage.so").string();
}

struct ExpectedRow {
    int32_t kind;
    int32_t flags;
    const char* className;
    const char* editTool;
    unsigned nameId;
    unsigned iconId;
};

// The registrations in the order the host expects them; rows join this table as their classes
// are built, always in this order.
const ExpectedRow kExpected[] = {
    {4, 0, "AVXImportFilter", nullptr, 0, 0},
    {5, 0, "AVXVExportFilter", nullptr, 0, 0},
    {2, 0, "AVXImageEditTool", nullptr, 0, 0},
    {1, 0x1000, "AVXImage", "AVXImageEditTool", 12408, 5388},
    {2, 0, "AMotionViewCreateTool", nullptr, 0, 0},
    {2, 0, "APitchTestTool", nullptr, 0, 0},
    {2, 0, "AVXCompositionEditTool", nullptr, 0, 0},
    {1, 0x1000, "AVXComposition", "AVXCompositionEditTool", 12555, 5401},
    {2, 0, "AVXCompositionCreateTool", nullptr, 0, 0},
};

}  // namespace

TEST(ExportList, ModuleExportsEntryPointUnderPlainName)
{
    void* handle = dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto getList = reinterpret_cast<APlugInExportGetListFn>(dlsym(handle, "APlugInExportGetList"));
    ASSERT_NE(getList, nullptr);
    EXPECT_EQ(getList(), getList()) << "the list must be one static table";
    dlclose(handle);
}

TEST(ExportList, RowsFollowTheHostOrderAndLayout)
{
    std::string error;
    auto module = APlugInModule::load(modulePath(), error);
    ASSERT_TRUE(module) << error;
    const APlugInExportEntry* list = module->exportList();

    // The opening row carries only its kind.
    EXPECT_EQ(list[0].kind, 3);
    EXPECT_EQ(list[0].flags, 0);
    EXPECT_EQ(list[0].className, nullptr);
    EXPECT_EQ(list[0].createInstance, nullptr);

    // Every registration present is the next one of the expected order, with its fields.
    size_t next = 0;
    for (const APlugInExportEntry* row : module->registrations()) {
        while (next < std::size(kExpected) && std::strcmp(kExpected[next].className, row->className) != 0)
            ++next;
        ASSERT_LT(next, std::size(kExpected)) << "unexpected or misplaced row " << row->className;
        const ExpectedRow& want = kExpected[next++];
        EXPECT_EQ(row->kind, want.kind) << want.className;
        EXPECT_EQ(row->flags, want.flags) << want.className;
        if (want.editTool)
            EXPECT_STREQ(row->editToolClassName, want.editTool);
        else
            EXPECT_EQ(row->editToolClassName, nullptr) << want.className;
        ASSERT_NE(row->createInstance, nullptr);
        ASSERT_NE(row->getDisplayNameID, nullptr);
        ASSERT_NE(row->getDisplayIconID, nullptr);
        EXPECT_EQ(row->getDisplayNameID(), want.nameId) << want.className;
        EXPECT_EQ(row->getDisplayIconID(), want.iconId) << want.className;
    }

    // The closing row is all zero.
    const APlugInExportEntry& end = list[module->registrations().size() + 1];
    EXPECT_EQ(end.kind, 0);
    EXPECT_EQ(end.flags, 0);
    EXPECT_EQ(end.className, nullptr);
    EXPECT_EQ(end.editToolClassName, nullptr);
    EXPECT_EQ(end.createInstance, nullptr);
    EXPECT_EQ(end.getDisplayNameID, nullptr);
    EXPECT_EQ(end.getDisplayIconID, nullptr);
}

TEST(ExportList, HostRefusesMalformedLists)
{
    std::string error;
    const APlugInExportEntry noOpening[] = {{1, 0, "X", nullptr, nullptr, nullptr, nullptr}, {}};
    EXPECT_FALSE(APlugInModule::validateList(noOpening, error));

    const APlugInExportEntry noFactory[] = {{3, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                            {2, 0, "ATool", nullptr, nullptr, nullptr, nullptr},
                                            {}};
    EXPECT_FALSE(APlugInModule::validateList(noFactory, error));
    EXPECT_NE(error.find("no class name or no factory"), std::string::npos);

    const APlugInExportEntry badEnd[] = {{3, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
                                         {0, 7, nullptr, nullptr, nullptr, nullptr, nullptr}};
    EXPECT_FALSE(APlugInModule::validateList(badEnd, error));

    EXPECT_FALSE(APlugInModule::load("/nonexistent/gxvximage.so", error));
    EXPECT_NE(error.find("cannot load module"), std::string::npos);
}
