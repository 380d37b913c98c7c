// ServeState: everything the page may know about the module's side, in one place that the
// worker writes and the HTTP threads read: the document's snapshot, the running job and its
// progress, and the question (dialog, message box, file choice) the module is waiting on. Each
// change bumps a version, so a page that asks often is sent the whole state only when it changed.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class ServeState {
public:
    using json = nlohmann::json;

    // The whole state as the page sees it when its version is no longer seen, else only the
    // version: the page asks again a moment later, and no request waits for a change.
    json changedSince(uint64_t seen);
    json snapshot();

    // --- Written by the worker ------------------------------------------------------------
    void setDocument(json document);
    // A job is accepted: no result yet, no cancel asked. A Cancel counts for this job only.
    void beginJob(uint64_t id, const std::string& name);
    void endJob(uint64_t id, bool ok, const std::string& error, json result);
    // Each new prefix of a job's progress ("Creating:", "Interlacing:") is also kept in the
    // job's "steps", so that what a quick job went through can still be told after it ended.
    void setProgress(const std::string& prefix, const std::string& text, int percent);
    void clearProgress();

    // Publishes a question and waits until the page answers it (or the server stops, when the
    // answer is null). While it waits no progress is shown: the work is waiting for the user.
    // A job whose last question the user turned down (Cancel, or no answer) ends as cancelled.
    json ask(json question);

    // --- Written by the HTTP threads ------------------------------------------------------
    // False when questionId is not the question waiting.
    bool answer(uint64_t questionId, json answer);
    // Cancels the job that is running, or job when it is given and still running; false when
    // there is no such job (a Cancel pressed late is not kept for the next job).
    bool requestCancel(std::optional<uint64_t> job = std::nullopt);
    // Whether the running job was cancelled.
    bool isCancelRequested() const
    {
        return m_cancelledJob.load() != 0 && m_cancelledJob.load() == m_runningJob.load();
    }
    // Ends every wait: the server is stopping.
    void shutDown();
    uint64_t nextJobId() { return ++m_lastJobId; }
    // Grows each time the document is published: pictures drawn before are then stale.
    uint64_t documentGeneration() const { return m_generation.load(); }
    bool isJobRunning();

private:
    json stateLocked() const;
    void changedLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_version = 1;
    bool m_stopping = false;
    json m_document = json::object();
    json m_job = nullptr;
    json m_progress = nullptr;
    json m_question = nullptr;
    uint64_t m_questionId = 0;
    std::optional<json> m_answer;
    bool m_lastAnswerDeclined = false;
    // 0: none. Read by the worker at every progress step, so kept outside the mutex.
    std::atomic<uint64_t> m_runningJob{0};
    std::atomic<uint64_t> m_cancelledJob{0};
    std::atomic<uint64_t> m_lastJobId{0};
    std::atomic<uint64_t> m_generation{0};
};
