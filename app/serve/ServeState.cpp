/*
 * Keeps the page's view of the module behind one mutex. Every change bumps the version and wakes
 * all waiters on the condition variable. That wake is what lets ask, which blocks the worker, see
 * an answer from an HTTP thread or a shutDown. A finished job is marked cancelled when it
 * succeeded but the last question it asked was turned down.
 */
#include "serve/ServeState.h"

#include <algorithm>

using json = nlohmann::json;

namespace {

constexpr int kCancelButton = 2;
// A job's steps are a few kinds of work, not its every row: a bound keeps a strange one small.
constexpr size_t kMostSteps = 16;

// Whether an answer turns the question down: no answer, a Cancel button, or a dialog's round
// that ends on its Cancel button.
bool declines(const json& answer)
{
    // A null answer, which ask returns when the server stops, counts as declined here.
    if (!answer.is_object())
        return true;
    if (answer.contains("button"))
        return answer["button"] == kCancelButton;
    // Only the round's last action decides: [{"do":"click","id":2}] declines, while
    // [{"do":"click","id":1}] does not.
    if (answer.contains("actions") && answer["actions"].is_array() && !answer["actions"].empty()) {
        const json& last = answer["actions"].back();
        return last.is_object() && last.value("do", "") == "click" && last.value("id", 0) == kCancelButton;
    }
    return false;
}

}  // namespace

json ServeState::stateLocked() const
{
    return {{"version", m_version},   {"generation", m_generation.load()},
            {"document", m_document}, {"job", m_job},
            {"progress", m_progress}, {"question", m_question}};
}

void ServeState::changedLocked()
{
    // notify_all makes ask re-check its wait whenever anything changes, not only on an answer.
    ++m_version;
    m_changed.notify_all();
}

json ServeState::changedSince(uint64_t seen)
{
    std::lock_guard lock(m_mutex);
    // When the page has already seen this version, only the version is sent, e.g. seen 7 at
    // version 7 gives {"version":7}.
    return m_version == seen ? json{{"version", m_version}} : stateLocked();
}

json ServeState::snapshot()
{
    std::lock_guard lock(m_mutex);
    return stateLocked();
}

void ServeState::setDocument(json document)
{
    std::lock_guard lock(m_mutex);
    m_document = std::move(document);
    // The generation grows only here, so pictures drawn before this document are known to be
    // stale.
    ++m_generation;
    changedLocked();
}

bool ServeState::isJobRunning()
{
    std::lock_guard lock(m_mutex);
    return m_job.is_object() && m_job.value("running", false);
}

void ServeState::beginJob(uint64_t id, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_runningJob = id;
    // This is reset so that a question declined in an earlier job cannot mark this one as
    // cancelled.
    m_lastAnswerDeclined = false;
    m_job = {{"id", id}, {"name", name}, {"running", true}, {"steps", json::array()}};
    changedLocked();
}

void ServeState::endJob(uint64_t id, bool ok, const std::string& error, json result)
{
    std::lock_guard lock(m_mutex);
    m_runningJob = 0;
    // The name and steps are carried over from the job that was begun, and a failed job is never
    // reported as cancelled.
    m_job = {{"id", id},
             {"running", false},
             {"ok", ok},
             {"error", error},
             {"result", std::move(result)},
             {"name", m_job.is_object() ? m_job.value("name", "") : ""},
             {"cancelled", ok && m_lastAnswerDeclined},
             {"steps", m_job.is_object() ? m_job.value("steps", json::array()) : json::array()}};
    m_progress = nullptr;
    changedLocked();
}

void ServeState::setProgress(const std::string& prefix, const std::string& text, int percent)
{
    std::lock_guard lock(m_mutex);
    json progress = {{"prefix", prefix}, {"text", text}, {"percent", percent}};
    // Returning on an identical report skips the version bump, so pollers are not sent the same
    // state again.
    if (progress == m_progress)
        return;
    m_progress = std::move(progress);
    if (m_job.is_object() && m_job.value("running", false)) {
        json& steps = m_job["steps"];
        // Steps keep the order each prefix first appeared in, skip empty prefixes and stop at
        // kMostSteps.
        if (!prefix.empty() && steps.size() < kMostSteps &&
            std::find(steps.begin(), steps.end(), prefix) == steps.end())
            steps.push_back(prefix);
    }
    changedLocked();
}

void ServeState::clearProgress()
{
    std::lock_guard lock(m_mutex);
    m_progress = nullptr;
    changedLocked();
}

json ServeState::ask(json question)
{
    std::unique_lock lock(m_mutex);
    const uint64_t id = ++m_questionId;
    question["id"] = id;
    m_question = std::move(question);
    m_progress = nullptr;
    m_answer.reset();
    changedLocked();
    m_changed.wait(lock, [&] { return m_answer.has_value() || m_stopping; });
    // With the server stopping and no answer given, the result is null.
    json answer = m_stopping && !m_answer ? json(nullptr) : std::move(*m_answer);
    m_answer.reset();
    m_lastAnswerDeclined = declines(answer);
    m_question = nullptr;
    changedLocked();
    return answer;
}

bool ServeState::answer(uint64_t questionId, json answer)
{
    std::lock_guard lock(m_mutex);
    // Only the first answer to the waiting question is taken; a stale id or a second answer is
    // refused.
    if (m_question.is_null() || questionId != m_questionId || m_answer)
        return false;
    m_answer = std::move(answer);
    changedLocked();
    return true;
}

bool ServeState::requestCancel(std::optional<uint64_t> job)
{
    std::lock_guard lock(m_mutex);
    const uint64_t running = m_runningJob.load();
    // A Cancel for a job that already ended, or for another job, is refused rather than kept.
    if (running == 0 || (job && *job != running))
        return false;
    m_cancelledJob = running;
    m_job["cancelling"] = true;
    changedLocked();
    return true;
}

void ServeState::shutDown()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    changedLocked();
}
