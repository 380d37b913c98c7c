/*
 * Tests the undo list with operations that append a letter to a shared string and take it off
 * again. Each operation logs its calls and its deletion, so a test can check the order in which
 * operations ran and which ones the list let go.
 */
#include "host/model/AUndoList.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Appends to a shared value on redo and takes it off on undo, logging every call.
class AppendOp : public AUndoRedoOp {
public:
    AppendOp(std::string& doc, std::vector<std::string>& log, char c, bool fails = false)
        : m_doc(doc), m_log(log), m_c(c), m_fails(fails)
    {}
    ~AppendOp() override { m_log.push_back(std::string("delete ") + m_c); }

    // Each call does the opposite of the last: while the undo flag is set it removes the letter,
    // otherwise it appends it, and then the flag flips.
    int doAction() override
    {
        if (m_fails)
            return 0;
        if (isUndoEnabled()) {
            // Undo only succeeds while the letter is last, so replaying operations out of order
            // returns 0.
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

class AUndoListTest : public ::testing::Test {
protected:
    // One change to the document and the operation that undoes it.
    void add(char c, bool fails = false)
    {
        // A failing operation never changes the document, so doc stays "a" when its undo fails.
        if (!fails)
            doc.push_back(c);
        list.addOp(new AppendOp(doc, log, c, fails));
    }
    // A user action: applies the letters and records an operation for each.
    void act(const char* label, const std::string& letters, bool fails = false)
    {
        list.beginStep(label);
        for (char c : letters)
            add(c, fails);
        list.endStep();
    }

    std::string doc;
    std::vector<std::string> log;
    AUndoList list;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(AUndoListTest, UndoRunsBackwardAndRedoForward)
{
    act("Insert Frames", "ab");
    act("Remove Frame", "c");
    EXPECT_EQ(list.getUndoLabel(), "Remove Frame");
    // Two steps allow two successful undos, taking off c, then b, then a; the third call finds
    // nothing and adds 0.
    EXPECT_EQ(list.undo() + list.undo() + list.undo(), 2);
    EXPECT_EQ(std::tuple(doc, log, list.getRedoLabel()),
              std::tuple("", Log{"undo c", "undo b", "undo a"}, "Insert Frames"));
    log.clear();
    ASSERT_EQ(list.redo(), 1);
    EXPECT_EQ(std::tuple(doc, log), std::tuple("ab", Log{"redo a", "redo b"}));
    EXPECT_EQ(list.undo() + list.redo() + list.redo(), 3);
    EXPECT_EQ(std::tuple(doc, list.canRedo()), std::tuple("abc", false));
    // A new step drops the redo history.
    list.undo();
    log.clear();
    act("Rotate", "d");
    // The undo left c on the redo side; the new step discards it, and its deletion is the only log
    // entry.
    EXPECT_EQ(std::tuple(list.canRedo(), log), std::tuple(false, Log{"delete c"}));
}

TEST_F(AUndoListTest, AbortUndoesTheOpenStepAcrossNesting)
{
    act("kept", "a");
    list.beginStep("outer");
    add('b');
    act("inner", "c");
    EXPECT_EQ(std::tuple(list.isStepOpen(), list.canUndo()), std::tuple(true, false));
    // Aborting undoes b and also the nested step's c, and leaves only the earlier step.
    EXPECT_EQ(list.abortStep(), 1);
    EXPECT_EQ(std::tuple(doc, list.isStepOpen(), list.undoCount(), list.getUndoLabel()),
              std::tuple("a", false, 1, "kept"));
}

TEST_F(AUndoListTest, EmptyStepsAreDroppedAndDepthIsLimited)
{
    list.setMaxDepth(2);
    act("nothing", "");
    EXPECT_FALSE(list.canUndo());
    act("1", "a");
    act("2", "b");
    act("3", "c");
    // Depth 2 keeps steps 2 and 3 and drops step 1, so only two undos succeed and "a" stays.
    EXPECT_EQ(list.undo() + list.undo() + list.undo(), 2);
    EXPECT_EQ(doc, "a");
}

TEST_F(AUndoListTest, AFailedUndoDropsTheHistoryInsteadOfReplayingIt)
{
    act("good", "a");
    act("bad", "x", true);
    EXPECT_EQ(list.undo(), 0);
    EXPECT_EQ(std::tuple(list.canUndo(), list.canRedo(), doc), std::tuple(false, false, "a"));
}
