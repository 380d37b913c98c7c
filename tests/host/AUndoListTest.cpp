#include "host/model/AUndoList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends to a shared value on redo and takes it off on undo, logging every call.
class AppendOp : public AUndoRedoOp {
public:
    AppendOp(std::string& doc, std::vector<std::string>& log, char c, bool fails = false)
        : m_doc(doc), m_log(log), m_c(c), m_fails(fails)
    {}
    ~AppendOp() override { m_log.push_back(std::string("delete ") + m_c); }

    int doAction() override
    {
        if (m_fails)
            return 0;
        if (isUndoEnabled()) {
            if (m_doc.empty() || m_doc.back() != m_c)
                return 0;
            m_doc.pop_back();
            m_log.push_back(std::string("undo ") + m_c);
        } else {
            m_doc.push_back(m_c);
            m_log.push_back(std::string("redo ") + m_c);
        }
        toggleUndoEnabledFlag();
        return 1;
    }

private:
    std::string& m_doc;
    std::vector<std::string>& m_log;
    char m_c;
    bool m_fails;
};

struct Fixture {
    std::string doc;
    std::vector<std::string> log;
    AUndoList list;

    // A user action: applies the letters and records an operation for each.
    void act(const char* label, const std::string& letters)
    {
        list.beginStep(label);
        for (char c : letters) {
            doc.push_back(c);
            list.addOp(new AppendOp(doc, log, c));
        }
        list.endStep();
    }
};

}  // namespace

TEST(AUndoListTest, UndoRunsBackwardAndRedoForward)
{
    Fixture f;
    f.act("Insert Frames", "ab");
    f.act("Remove Frame", "c");
    EXPECT_EQ(f.doc, "abc");
    EXPECT_EQ(f.list.getUndoLabel(), "Remove Frame");

    ASSERT_EQ(f.list.undo(), 1);
    ASSERT_EQ(f.list.undo(), 1);
    EXPECT_EQ(f.doc, "");
    EXPECT_EQ(f.log, (std::vector<std::string>{"undo c", "undo b", "undo a"}));
    EXPECT_EQ(f.list.undo(), 0);
    EXPECT_EQ(f.list.getRedoLabel(), "Insert Frames");

    f.log.clear();
    ASSERT_EQ(f.list.redo(), 1);
    EXPECT_EQ(f.doc, "ab");
    EXPECT_EQ(f.log, (std::vector<std::string>{"redo a", "redo b"}));
    ASSERT_EQ(f.list.undo(), 1);
    ASSERT_EQ(f.list.redo(), 1);
    ASSERT_EQ(f.list.redo(), 1);
    EXPECT_EQ(f.doc, "abc");
    EXPECT_FALSE(f.list.canRedo());
}

TEST(AUndoListTest, ANewStepDropsTheRedoHistory)
{
    Fixture f;
    f.act("one", "a");
    f.act("two", "b");
    f.list.undo();
    f.log.clear();
    f.act("three", "c");
    EXPECT_FALSE(f.list.canRedo());
    EXPECT_EQ(f.log, (std::vector<std::string>{"delete b"}));
    f.list.undo();
    f.list.undo();
    EXPECT_EQ(f.doc, "");
}

TEST(AUndoListTest, AbortUndoesTheOpenStepAcrossNesting)
{
    Fixture f;
    f.act("kept", "a");
    f.list.beginStep("outer");
    f.doc.push_back('b');
    f.list.addOp(new AppendOp(f.doc, f.log, 'b'));
    f.list.beginStep("inner");
    f.doc.push_back('c');
    f.list.addOp(new AppendOp(f.doc, f.log, 'c'));
    f.list.endStep();
    EXPECT_TRUE(f.list.isStepOpen());
    EXPECT_FALSE(f.list.canUndo());
    EXPECT_EQ(f.list.abortStep(), 1);
    EXPECT_EQ(f.doc, "a");
    EXPECT_FALSE(f.list.isStepOpen());
    EXPECT_EQ(f.list.undoCount(), 1);
    EXPECT_EQ(f.list.getUndoLabel(), "kept");
}

TEST(AUndoListTest, EmptyStepsAreDroppedAndDepthIsLimited)
{
    Fixture f;
    f.list.setMaxDepth(2);
    f.list.beginStep("nothing");
    f.list.endStep();
    EXPECT_FALSE(f.list.canUndo());
    f.act("1", "a");
    f.act("2", "b");
    f.act("3", "c");
    EXPECT_EQ(f.list.undoCount(), 2);
    EXPECT_EQ(f.list.undo() + f.list.undo() + f.list.undo(), 2);
    EXPECT_EQ(f.doc, "a");
}

TEST(AUndoListTest, AFailedUndoDropsTheHistoryInsteadOfReplayingIt)
{
    Fixture f;
    f.act("good", "a");
    f.list.beginStep("bad");
    f.list.addOp(new AppendOp(f.doc, f.log, 'x', true));
    f.list.endStep();
    EXPECT_EQ(f.list.undo(), 0);
    EXPECT_FALSE(f.list.canUndo());
    EXPECT_FALSE(f.list.canRedo());
    EXPECT_EQ(f.doc, "a");
}
