/*
 * Keeps held connections on one thread until their request headers have arrived, then hands each
 * one to the ready callback. hold registers a connection with epoll and a deadline. run reacts to
 * its events and sweeps out connections that are closed or late. stop wakes run through an eventfd
 * and joins it, after which run closes whatever still waits. m_mutex guards m_waiting and
 * m_stopped, which hold's callers and the waiting thread share.
 */
#include "serve/ConnectionWaiter.h"

#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes looked at for the end of the headers; a request whose headers are longer goes on
// to be read (and refused) by the server, under the deadline of a request being read.
constexpr size_t kLookahead = 16u << 10;
// How often waiting connections are looked over for their deadline.
constexpr int kSweepMilliseconds = 100;

void closeConnection(int connection)
{
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}

}  // namespace

// The eventfd sits in the same epoll set, so stop can wake epoll_wait at once instead of after a
// sweep; the thread starts only once both descriptors are set up.
ConnectionWaiter::ConnectionWaiter(std::chrono::milliseconds deadline, std::function<void(int)> ready)
    : m_deadline(deadline), m_ready(std::move(ready)), m_poll(::epoll_create1(EPOLL_CLOEXEC)),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = m_wake;
    ::epoll_ctl(m_poll, EPOLL_CTL_ADD, m_wake, &wake);
    m_thread = std::thread([this] { run(); });
}

ConnectionWaiter::~ConnectionWaiter()
{
    stop();
    ::close(m_wake);
    ::close(m_poll);
}

void ConnectionWaiter::hold(int connection)
{
    std::lock_guard lock(m_mutex);
    // After stop, a connection handed in is closed rather than held.
    if (m_stopped)
        return closeConnection(connection);
    // Each hold sets a fresh deadline from now, so a kept-alive connection coming back gets the
    // full time again.
    m_waiting[connection] = std::chrono::steady_clock::now() + m_deadline;
    // Edge-triggered: each new arrival is told once, so bytes looked at and left in place do
    // not wake the thread again and again.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = connection;
    // A connection epoll will not take is dropped and closed at once.
    if (::epoll_ctl(m_poll, EPOLL_CTL_ADD, connection, &event) != 0)
        dropLocked(connection);
}

void ConnectionWaiter::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    const uint64_t one = 1;
    // Wakes the waiting thread, which sees m_stopped, leaves its loop and closes the connections
    // left; joining waits for that.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

ConnectionWaiter::Arrived ConnectionWaiter::look(int connection)
{
    std::vector<char> bytes(kLookahead);
    // MSG_PEEK leaves the bytes in place for the server to read the whole request later;
    // MSG_DONTWAIT keeps the shared thread from blocking.
    const ssize_t got = ::recv(connection, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Arrived::Part : Arrived::Gone;
    if (got == 0)
        return Arrived::Gone;
    static const char kEnd[] = "\r\n\r\n";
    const bool ended = ::memmem(bytes.data(), size_t(got), kEnd, 4) != nullptr;
    // A full 16 KiB window without the blank line also counts as headers, so the server reads and
    // refuses an overlong request under its own deadline.
    return ended || size_t(got) == bytes.size() ? Arrived::Headers : Arrived::Part;
}

// Callers must hold m_mutex.
void ConnectionWaiter::dropLocked(int connection)
{
    ::epoll_ctl(m_poll, EPOLL_CTL_DEL, connection, nullptr);
    m_waiting.erase(connection);
    closeConnection(connection);
}

void ConnectionWaiter::run()
{
    epoll_event events[64];
    for (;;) {
        // The timeout makes the deadline sweep run at least every 100 ms even when no event
        // arrives, so late connections are closed at most that long after their deadline.
        const int count = ::epoll_wait(m_poll, events, 64, kSweepMilliseconds);
        std::vector<int> ready;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                break;
            for (int i = 0; i < count; ++i) {
                const int connection = events[i].data.fd;
                // Skips the wake descriptor and connections already dropped or handed on.
                if (connection == m_wake || !m_waiting.count(connection))
                    continue;
                const Arrived arrived = look(connection);
                if (arrived == Arrived::Gone)
                    dropLocked(connection);
                if (arrived != Arrived::Headers)
                    continue;
                ::epoll_ctl(m_poll, EPOLL_CTL_DEL, connection, nullptr);
                m_waiting.erase(connection);
                ready.push_back(connection);
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_waiting.begin(); it != m_waiting.end();) {
                const int connection = it->first;
                const bool late = it->second <= now;
                // The iterator moves on before dropLocked erases the entry, so it stays valid.
                ++it;
                if (late)
                    dropLocked(connection);
            }
        }
        // Called outside the lock, so threads calling hold are not kept waiting by the callback.
        for (int connection : ready)
            m_ready(connection);
    }
    std::lock_guard lock(m_mutex);
    // After stop, every connection still waiting is closed.
    while (!m_waiting.empty())
        dropLocked(m_waiting.begin()->first);
}
