/*
 * Tests the class registry that plug-ins fill from export lists, arrays of rows bracketed by a
 * start row and an end row, each row giving a kind, flags, a class name, an optional edit tool
 * class, a factory and two ID callbacks. The first test registers a well-formed list, creates
 * instances by name, reads one row back, checks that the same names are refused a second time, and
 * unregisters the list. The second test builds five lists that each break one rule and checks that
 * each is refused with an error and leaves none of its names registered. The registry is reached
 * only through static calls, so the first test unregisters its list before ending.
 */
#include "host/core/AClassRegistry.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <gtest/gtest.h>

namespace {

// Minimal ARoot whose class name matches the "FakeImage" row, so the first test can tell that
// create built the class it was asked for.
class FakeObject : public ARoot {
public:
    const AString& getClassName() const override
    {
        // A function-local static, so the returned reference stays valid after the call returns.
        static const AString n("FakeImage");
        return n;
    }
    ARoot* createInstance() const override { return new FakeObject; }
};

// Captureless lambdas convert to plain function pointers, the form the export rows hold for
// factories and ID callbacks.
ARoot* (*const makeFake)() = [] { return static_cast<ARoot*>(new FakeObject); };
// Registering this factory must succeed; only creating "FakeThrows" fails, with create giving null
// and make giving the exception's text.
ARoot* (*const throwingFactory)() = []() -> ARoot* { throw std::bad_alloc(); };
// This value is read back through the entry's getDisplayNameID in the first test.
unsigned (*const nameId)() = [] { return 12408u; };
unsigned (*const iconId)() = [] { return 5388u; };
unsigned (*const zero)() = [] { return 0u; };

// The object class row names the tool row as its edit tool. The start and end rows carry no name
// and no callbacks; the second test shows that a name on the end row makes a list malformed.
const APlugInExportEntry kGoodList[] = {
    {kExportListStart, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kExportTool, 0, "FakeEditTool", nullptr, makeFake, zero, zero},
    {kExportObjectClass, 0x1000, "FakeImage", "FakeEditTool", makeFake, nameId, iconId},
    {kExportImportFilter, 0, "FakeThrows", nullptr, throwingFactory, zero, zero},
    {kExportEnd, 0, nullptr, nullptr, nullptr, nullptr, nullptr}};

}  // namespace

TEST(AClassRegistryTest, AWellFormedListRegistersEveryRowUntilUnregistered)
{
    std::string error;
    // Returns 1 on success and fills error otherwise; streaming error into the assertion shows the
    // reason when it fails.
    ASSERT_EQ(AClassRegistry::registerExportList(kGoodList, error), 1) << error;

    std::unique_ptr<ARoot> made(AClassRegistry::create("FakeImage"));
    EXPECT_TRUE(made && made->getClassName() == "FakeImage");
    // A throwing factory, an unknown name and a null name each give nullptr from create.
    for (const char* refused : {"FakeThrows", "NoSuchClass", static_cast<const char*>(nullptr)})
        EXPECT_EQ(AClassRegistry::create(refused), nullptr);
    // What a factory threw is the reason given, not swallowed.
    EXPECT_NE(AClassRegistry::make("FakeThrows").reason().find(std::bad_alloc().what()), std::string::npos);

    AClassRegistry::Entry entry;
    // find copies the registered row into entry and returns false for an unknown name.
    ASSERT_TRUE(AClassRegistry::find("FakeImage", entry));
    EXPECT_EQ(std::tuple(entry.flags, entry.editToolClassName, entry.getDisplayNameID()),
              std::tuple(0x1000, "FakeEditTool", 12408u));

    // The same classes again, from this or another list, are refused.
    EXPECT_EQ(AClassRegistry::registerExportList(kGoodList, error), 0);
    EXPECT_NE(error.find("already registered"), std::string::npos);
    // registerClass returns 0 for a name the list already holds.
    EXPECT_EQ(AClassRegistry::registerClass("FakeImage", makeFake), 0);

    // Unregistering by the same list pointer removes every row, the tool row as well as the class
    // row.
    AClassRegistry::unregisterExportList(kGoodList);
    EXPECT_FALSE(AClassRegistry::isRegistered("FakeImage") || AClassRegistry::isRegistered("FakeEditTool"));
}

TEST(AClassRegistryTest, MalformedListsAreRefusedWhole)
{
    const APlugInExportEntry open{kExportListStart, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    const APlugInExportEntry end{kExportEnd, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Builds a valid tool row, so each bad list below differs from a good one by a single defect.
    auto tool = [](const char* name) {
        return APlugInExportEntry{kExportTool, 0, name, nullptr, makeFake, zero, zero};
    };
    const APlugInExportEntry noOpening[] = {tool("BadA"), end};
    // Kind 9 is none of the named kinds; the valid BadB row ahead of it must not stay registered.
    const APlugInExportEntry unknownKind[] = {
        open, tool("BadB"), {9, 0, "BadC", nullptr, makeFake, zero, zero}, end};
    const APlugInExportEntry noFactory[] = {
        open, {kExportTool, 0, "BadD", nullptr, nullptr, zero, zero}, end};
    const APlugInExportEntry dirtyClosing[] = {
        open, tool("BadE"), {kExportEnd, 0, "junk", nullptr, nullptr, nullptr, nullptr}};
    // The same name twice within one list.
    const APlugInExportEntry twice[] = {open, tool("BadF"), tool("BadF"), end};
    for (const APlugInExportEntry* list : {noOpening, unknownKind, noFactory, dirtyClosing, twice}) {
        std::string error;
        EXPECT_EQ(AClassRegistry::registerExportList(list, error), 0);
        EXPECT_FALSE(error.empty());
    }
    // A null list is refused; this overload takes no error string.
    EXPECT_EQ(AClassRegistry::registerExportList(nullptr), 0);
    // The names of valid rows that come before a defect are checked too, so no partial
    // registration can survive unseen.
    for (const char* name : {"BadA", "BadB", "BadC", "BadD", "BadE", "BadF"})
        EXPECT_FALSE(AClassRegistry::isRegistered(name)) << name;
}
