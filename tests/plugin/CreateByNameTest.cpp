// The host makes the module's objects by class name through the loaded export list, exactly as
// it does when it reads a document that holds them.
#include "host/core/AClassRegistry.h"
#include "host/core/APlugInModule.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

const auto modulePath = []() -> std::string {
    return (std::filesystem::current_path() / "gxvximage.so").string();
};

const APlugInExportEntry* rowOf(const APlugInModule& module, const char* className)
{
    for (const APlugInExportEntry* row : module.registrations())
        if (row->className && std::strcmp(row->className, className) == 0)
            return row;
    return nullptr;
}

}  // namespace

TEST(CreateByName, ThreeDImageComesFromItsRowAndFromTheRegistry)
{
    std::string error;
    auto module = APlugInModule::load(modulePath(), error);
    ASSERT_TRUE(module) << error;
    const APlugInExportEntry* row = rowOf(*module, "AVXImage");
    ASSERT_NE(row, nullptr);

    std::unique_ptr<ARoot> made(row->createInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClassName(), row->className);
    EXPECT_EQ(made->getVersion(), 70);
    EXPECT_EQ(made->getDisplayNameID(), row->getDisplayNameID());
    EXPECT_EQ(made->getDisplayIconID(), row->getDisplayIconID());
    // A second instance through the object itself is of the same class.
    std::unique_ptr<ARoot> twin(made->createInstance());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->getClassName(), "AVXImage");
    made.reset();
    twin.reset();

    ASSERT_EQ(AClassRegistry::registerExportList(module->exportList(), error), 1) << error;
    std::unique_ptr<ARoot> byName(AClassRegistry::create("AVXImage"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getClassName(), "AVXImage");
    byName.reset();
    AClassRegistry::unregisterExportList(module->exportList());
    EXPECT_EQ(AClassRegistry::create("AVXImage"), nullptr);
}
