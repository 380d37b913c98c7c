// A disk that fills up, for the length of a scope: no file of this process may grow past the
// given size, and a write beyond it fails with EFBIG instead of ending the process with
// SIGXFSZ. Roads that write through libraries the file layer's failure switch does not reach
// (libtiff, the production library) meet a full disk this way.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

class DiskFullScope {
public:
    explicit DiskFullScope(std::size_t maxFileBytes)
    {
        m_active = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (!m_active)
            return;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = maxFileBytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~DiskFullScope()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_previousHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_previousHandler);
    }
    DiskFullScope(const DiskFullScope&) = delete;
    DiskFullScope& operator=(const DiskFullScope&) = delete;

    // Whether the limit is in force; a test that relies on it asserts this first.
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_previousHandler)(int) = SIG_ERR;
    bool m_active = false;
};
