// AfxMessageLog: every message box shown in the process, in order, with its box type and the
// answer it got, so that tests and the host can tell exactly what the user was told.
#pragma once

#include "mfc/AfxTypes.h"

#include <mutex>
#include <string>
#include <vector>

struct AfxShownMessage {
    std::string text;
    UINT type = MB_OK;  // buttons | icon, as passed to AfxMessageBox
    int answer = IDOK;  // what the box returned
};

class AfxMessageLog {
public:
    // The process-wide log that AfxMessageBox writes to.
    static AfxMessageLog& instance();

    void record(AfxShownMessage message);
    // A copy of the messages shown since the last clear, oldest first.
    std::vector<AfxShownMessage> messages() const;
    // Just their texts.
    std::vector<std::string> texts() const;
    std::size_t size() const;
    void clear();

private:
    AfxMessageLog() = default;
    mutable std::mutex m_mutex;
    std::vector<AfxShownMessage> m_messages;
};
