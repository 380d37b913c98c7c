/*
 * Stores every AfxShownMessage in arrival order behind one mutex. Each reader takes the lock and
 * returns a copy, so callers never hold references into the log while other threads record.
 */
#include "mfc/AfxMessageLog.h"

AfxMessageLog& AfxMessageLog::instance()
{
    static AfxMessageLog log;
    return log;
}

void AfxMessageLog::record(AfxShownMessage message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(std::move(message));
}

std::vector<AfxShownMessage> AfxMessageLog::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<std::string> AfxMessageLog::texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const AfxShownMessage& message : m_messages)
        texts.push_back(message.text);
    return texts;
}

std::size_t AfxMessageLog::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

void AfxMessageLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}
