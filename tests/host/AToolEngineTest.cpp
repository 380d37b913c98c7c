#include "host/tools/AToolEngine.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/tools/ATool.h"

#include "HostObjTestSupport.h"
#include "support/DocumentTest.h"

#include <gtest/gtest.h>

namespace {

// A tool that counts its timer and, when started, adds a shape in one change bracket.
class CountingTool : public ATool {
public:
    static const AString& stgetClassName()
    {
        static const AString name("HostObjCountingTool");
        return name;
    }
    static ARoot* make() { return new CountingTool(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return new CountingTool(); }

    int onToolStart() override
    {
        ++starts;
        if (oneShot)
            notifyEnd();
        return 1;
    }
    int onToolEnd() override
    {
        ++ends;
        return 1;
    }
    int onTimer(int id) override
    {
        ++fired;
        if (stopAfter > 0 && fired >= stopAfter)
            killTimer(id);
        return 1;
    }
    int starts = 0, ends = 0, fired = 0, stopAfter = 0;
    bool oneShot = false;
};

class AToolEngineTest : public DocumentTest {
protected:
    void SetUp() override
    {
        AClassRegistry::registerClass(CountingTool::stgetClassName().c_str(), &CountingTool::make,
                                      kExportTool);
        HostObjShape::registerClass();
        tool = dynamic_cast<CountingTool*>(engine.getToolByName("HostObjCountingTool"));
        ASSERT_NE(tool, nullptr);
    }

    AToolEngine engine;
    CountingTool* tool = nullptr;
};

}  // namespace

TEST_F(AToolEngineTest, DrivenTimerFiresOncePerIntervalPassed)
{
    EXPECT_EQ(engine.getToolByName("HostObjCountingTool"), tool);  // held, not made again
    EXPECT_EQ(engine.getToolByName("NoSuchTool"), nullptr);
    EXPECT_EQ(engine.getToolByName("ABitmap"), nullptr);  // a class, but not a tool

    // Ticks the engine on by ms and tells how often the timer has fired in all.
    auto firedAfter = [&](int ms) { return engine.tick(ms), tool->fired; };
    tool->setTimer(200);
    for (auto [ms, fired] : {std::pair(150, 0), {50, 1}, {1000, 6}, {199, 6}})
        EXPECT_EQ(firedAfter(ms), fired) << ms;

    // Restarting with a new interval starts counting afresh.
    tool->setTimer(100);
    EXPECT_EQ(firedAfter(99), 6);
    EXPECT_EQ(firedAfter(1), 7);

    // A handler that stops its timer is not called again within the same tick.
    tool->stopAfter = 9;
    EXPECT_EQ(firedAfter(1000), 9);
    EXPECT_FALSE(tool->isTimerRunning());
    EXPECT_EQ(tool->killTimer(), 0);

    // A huge gap is not replayed as a flood.
    tool->stopAfter = 0;
    tool->setTimer(1);
    EXPECT_EQ(firedAfter(1000000), 9 + ATool::kMaxFiresPerTick);
}

TEST_F(AToolEngineTest, StartingAndEndingTools)
{
    ASSERT_EQ(engine.startTool(tool), 1);
    EXPECT_EQ(std::pair(engine.getCurrentTool(), tool->starts), (std::pair<ATool*, int>(tool, 1)));

    // A one-shot tool ends itself while starting and does not stay current; it is left once by
    // the restart and once by its own end.
    tool->oneShot = true;
    ASSERT_EQ(engine.startTool("HostObjCountingTool"), 1);
    EXPECT_EQ(std::tuple(tool->starts, tool->ends, tool->hasEnded(), engine.getCurrentTool()),
              std::tuple(2, 2, true, static_cast<ATool*>(nullptr)));

    CountingTool stranger;  // not held by the engine
    EXPECT_EQ(engine.startTool(&stranger), 0);
}

TEST_F(AToolEngineTest, ChangeBracketIsOneUndoStep)
{
    tool->setToolName("Shapes");  // the step opens under the tool's name; the change renames it
    ADatabase* db = document.getDatabase();

    ASSERT_EQ(tool->preChangeObject(0, nullptr), 1);
    EXPECT_EQ(tool->preChangeObject(0, nullptr), 0);  // one bracket at a time
    db->insertObject(new HostObjShape());
    db->insertObject(new HostObjShape());
    ASSERT_EQ(tool->postChangeObject("Add Shapes", 0, 2), 1);
    EXPECT_EQ(document.getUndoList().getUndoLabel(), "Add Shapes");

    ASSERT_EQ(document.getUndoList().undo(), 1);
    EXPECT_EQ(db->getChildCount(), 0);
    ASSERT_EQ(document.getUndoList().redo(), 1);
    EXPECT_EQ(db->getChildCount(), 2);

    // An aborted bracket takes its changes back and leaves no step.
    int steps = document.getUndoList().undoCount();
    ASSERT_EQ(tool->preChangeObject(0, db), 1);
    db->insertObject(new HostObjShape());
    tool->abortChangeObject();
    EXPECT_EQ((std::pair(db->getChildCount(), document.getUndoList().undoCount())), std::pair(2, steps));
    ADocView::SetActiveView(nullptr);

    // Without a document there is nothing to bracket.
    EXPECT_EQ(tool->preChangeObject(0, nullptr), 0);
}
