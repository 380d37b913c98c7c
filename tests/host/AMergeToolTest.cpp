/*
 * Tests the merge tool, which places a file into the active document. It finds an import filter by
 * the file's extension or by its index among the registered filters, asks for a file through the
 * open dialog, and on a click, or at once when started with handles set, imports through the
 * filter and adds the result as one undo step before ending. SetUp registers a text filter that
 * reads "width height", next to the test shape class. The test files go into the temp folder that
 * DocumentTest provides, and the open dialog is answered by its scripted user.
 */
#include "host/tools/AMergeTool.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/formats/ABitmapPngWriter.h"
#include "host/formats/AImportFilter.h"
#include "host/model/ABitmap.h"
#include "host/tools/AToolEngine.h"

#include "HostObjTestSupport.h"
#include "support/DocumentTest.h"

#include <gtest/gtest.h>

namespace {

// Reads "width height" from a .shape file and places a shape of that size.
class ShapeImportFilter : public AImportFilter {
public:
    // Description text, then a newline and the patterns separated by ';'; the test file is named
    // box.SHP, so the tests rely on case-insensitive matching.
    ShapeImportFilter() { setDescription("Test shapes (*.shape)\n*.shape;*.shp"); }
    static ARoot* make() { return new ShapeImportFilter(); }
    const AString& getClassName() const override
    {
        static const AString name("HostObjShapeImportFilter");
        return name;
    }
    ARoot* createInstance() const override { return new ShapeImportFilter(); }
    AObject* importFile(AFile* file, const AFPoint& point, ADocument*) override
    {
        // Zero-filled and read one byte short, so the text stays null-terminated for sscanf.
        char text[64] = {};
        file->Read(text, sizeof text - 1);
        double w = 0, h = 0;
        // Anything but two numbers returns null, which places nothing.
        if (std::sscanf(text, "%lf %lf", &w, &h) != 2)
            return nullptr;
        auto* shape = new HostObjShape(AFRect(0, 0, w, h));
        // Moves the shape so its top-left corner is at the given point.
        shape->move(point.x, point.y);
        return shape;
    }
};

// A document in the active view, with the engine's merge tool ready to place into it.
class AMergeToolTest : public DocumentTest {
protected:
    void SetUp() override
    {
        HostObjShape::registerClass();
        // Registered as an import filter kind so the merge tool's lookups include it.
        AClassRegistry::registerClass("HostObjShapeImportFilter", &ShapeImportFilter::make,
                                      kExportImportFilter);
        temp.write("box.SHP", "3 2");
        // Fails here if the engine holds no tool of that class name.
        tool = dynamic_cast<AMergeTool*>(engine.getToolByName("AMergeTool"));
        ASSERT_NE(tool, nullptr);
    }

    AToolEngine engine;
    AMergeTool* tool = nullptr;
};

}  // namespace

TEST_F(AMergeToolTest, FiltersAreFoundByNameAndIndex)
{
    // With -2 the filter is chosen by extension; "box.shape.bak" finds none because only the last
    // extension counts.
    AImportFilter* byName = AMergeTool::GetFilterByNameAndIndex(AFilePath(temp.str("box.SHP")), -2);
    ASSERT_TRUE(byName && byName->getClassName() == "HostObjShapeImportFilter");
    EXPECT_EQ(AMergeTool::GetFilterByNameAndIndex(AFilePath(temp.str("box.shape.bak")), -2), nullptr);
    int index = -1;
    // Walks the indices from 0 until the lookup gives null, recording the test filter's position.
    for (int i = 0; AImportFilter* f = AMergeTool::GetFilterByNameAndIndex(AFilePath(), i); ++i)
        index = f == byName ? i : index;
    ASSERT_GE(index, 0);
    // A non-negative index chooses by position whatever the file name; an index past the end gives
    // null.
    EXPECT_EQ(AMergeTool::GetFilterByNameAndIndex(AFilePath("whatever.txt"), index), byName);
    EXPECT_EQ(AMergeTool::GetFilterByNameAndIndex(AFilePath("whatever.txt"), 100000), nullptr);
}

TEST_F(AMergeToolTest, TheFileIsAskedForThroughTheOpenDialog)
{
    // Only one file is queued for the scripted dialog, so the second prompt is cancelled.
    user.addFile(temp.str("box.SHP"));
    AMergeTool prompting;
    AFilePath path;
    EXPECT_EQ(prompting.promptForFile(path, "Find it"), AMergeTool::kFilterByName);
    EXPECT_EQ(path, AFilePath(temp.str("box.SHP")));
    EXPECT_EQ(prompting.promptForFile(path, ""), AMergeTool::kPromptCancelled);  // the dialog cancelled

    EXPECT_EQ(user.fileRequests().size(), 2u);
}

TEST_F(AMergeToolTest, ClickPlacesTheFileAsOneUndoStep)
{
    tool->setToolName("Place");
    tool->setFilePath(AFilePath(temp.str("box.SHP")));
    ASSERT_EQ(engine.startTool(tool), 1);

    // A click at (5, 6) places the 3 by 2 shape at (5, 6, 8, 8), ends the tool and leaves the
    // engine with no current tool.
    ASSERT_EQ(tool->onButtonDown(AFPoint(5, 6), 0), 1);
    ADatabase* db = document.getDatabase();
    ASSERT_EQ(std::tuple(tool->hasEnded(), engine.getCurrentTool(), db->getChildCount()),
              std::tuple(true, static_cast<ATool*>(nullptr), 1));
    const AFRect box = db->getChildAt(0)->getBoundingBox();
    EXPECT_EQ(std::tuple(box.left, box.right, box.bottom, ATool::m_LastMouseLoc.x),
              std::tuple(5.0, 8.0, 8.0, 5.0));

    // The placement is a single undo step, so one undo empties the page.
    ASSERT_EQ(document.getUndoList().undo(), 1);
    EXPECT_EQ(db->getChildCount(), 0);

    // A file no filter reads places nothing.
    tool->setFilePath(AFilePath(temp.str("missing.shape")));
    EXPECT_EQ(tool->onButtonDown(AFPoint(0, 0), 0), 0);
    EXPECT_EQ(db->getChildCount(), 0);
}

TEST_F(AMergeToolTest, WithoutAPointerAWaitingPlacementIsMadeAtOnceAndAFailureTold)
{
    ABitmap dot;
    ASSERT_EQ(dot.createBitmap(4, 2, 72.0, 72.0, 24, 1, BI_COLOR, 0, nullptr), 1);
    const gxv::Status written = writePngFile(dot, AFilePath(temp.str("dot.png")));
    ASSERT_TRUE(written) << written.reason();
    temp.write("broken.png", "not a picture");
    struct Case {
        const char* file;
        int objects;       // in the document afterwards
        const char* told;  // the stop box's first line, or nothing
    };
    // Counts are cumulative across cases: dot.png adds one object, and broken.png adds none but
    // shows a stop box beginning with its name.
    const Case cases[] = {{"dot.png", 1, nullptr}, {"broken.png", 1, "Cannot place broken.png\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared before each case so that only this case's messages are counted.
        AfxMessageLog::instance().clear();
        tool->setFilePath(AFilePath(temp.str(c.file)));
        // With handles set, startTool places the file at once at m_LastMouseLoc instead of waiting
        // for a click.
        tool->setHasHandles(1);  // what a tool does once it waits for the click
        ATool::m_LastMouseLoc = AFPoint(1, 2);
        ASSERT_EQ(engine.startTool(tool), 1);
        EXPECT_EQ(std::pair(engine.getCurrentTool(), document.getDatabase()->getChildCount()),
                  (std::pair<ATool*, int>(nullptr, c.objects)));
        const auto shown = AfxMessageLog::instance().messages();
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            // rfind with position 0 equals 0 only when the text begins with the expected line.
            EXPECT_EQ(std::pair(shown[0].text.rfind(c.told, 0), shown[0].type),
                      std::pair(size_t(0), MB_ICONSTOP))
                << shown[0].text;
        }
    }
    // The picture's top-left corner is where the pointer last was.
    const AFRect placed = document.getDatabase()->getChildAt(0)->getBoundingBox();
    EXPECT_EQ(AFPoint(placed.left, placed.top), AFPoint(1, 2));
}
