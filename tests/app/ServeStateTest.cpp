// What the page is told about a job: no progress shown while the module waits on a question,
// and a job that ended on the user's Cancel says it was cancelled, not done.
#include "serve/ServeState.h"

#include <gtest/gtest.h>

#include <thread>

using json = nlohmann::json;

// Each case runs a job that waits on a question, answers it, then ends the job with the same
// arguments, so only the answer decides `cancelled`.
TEST(ServeStateTest, AJobEndingOnACancelledQuestionIsCancelledAndQuestionsHideProgress)
{
    struct Case {
        const char* what;
        json answer;
        bool cancelled;
    };
    // The two dialog answers differ only in the clicked id, 1 or 2.
    const std::vector<Case> cases = {
        {"a dialog's OK",
         {{"actions", {{{"do", "type"}, {"id", 1003}, {"text", "40"}}, {{"do", "click"}, {"id", 1}}}}},
         false},
        {"a dialog's Cancel",
         {{"actions", {{{"do", "type"}, {"id", 1003}, {"text", "40"}}, {{"do", "click"}, {"id", 2}}}}},
         true},
        {"a message's Cancel", {{"button", 2}}, true},
        {"a message's Yes", {{"button", 6}}, false},
        {"a file chosen", {{"path", "a.tif"}}, false},
        {"no file chosen", nullptr, true},
    };
    ServeState state;
    uint64_t job = 0;
    for (const Case& c : cases) {
        state.beginJob(++job, "tool");
        state.setProgress("Creating:", "frame 2", 40);
        // The module's ask runs on its own thread, and the loop below spins on snapshots until its
        // question shows, since the thread may not have asked yet.
        std::thread module([&] { state.ask({{"kind", "dialog"}}); });
        json seen = state.snapshot();
        while (seen["question"].is_null()) {
            std::this_thread::yield();
            seen = state.snapshot();
        }
        EXPECT_TRUE(seen["progress"].is_null()) << c.what << ": progress shown while the module waits";
        ASSERT_TRUE(state.answer(seen["question"]["id"].get<uint64_t>(), c.answer)) << c.what;
        // Joined before endJob, so the job ends only after the module's ask has returned.
        module.join();
        state.endJob(job, true, "", json::object());
        EXPECT_EQ(state.snapshot()["job"]["cancelled"], c.cancelled) << c.what;
    }
}

TEST(ServeStateTest, TheStepsOfAQuickJobAreToldAfterItEndedAndNotCarriedToTheNext)
{
    ServeState state;
    state.beginJob(1, "page");
    for (const char* prefix : {"Creating:", "Creating:", "Loading:", "Creating:"})
        state.setProgress(prefix, "frame", 10);
    state.endJob(1, true, "", json::object());
    EXPECT_EQ(state.snapshot()["job"]["steps"], json({"Creating:", "Loading:"}));
    state.beginJob(2, "tool");
    // Job 2 sets no progress, so an empty list shows job 1's steps were not carried over.
    state.endJob(2, true, "", json::object());
    EXPECT_EQ(state.snapshot()["job"]["steps"], json::array());
}
