// ConnectionWaiter: where a connection waits while no request of it is being served: a new one
// until its request's headers have come in whole, a kept-alive one until its next request. One
// thread watches them all, so a connection that is slow to send, or sends nothing, costs a
// descriptor and no thread of the server's pool. A connection whose headers are not all there
// within the deadline is closed, however steadily it trickles them.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class ConnectionWaiter {
public:
    // ready is called on the waiter's thread with a connection whose headers are all there; it
    // takes the descriptor over.
    ConnectionWaiter(std::chrono::milliseconds deadline, std::function<void(int)> ready);
    ~ConnectionWaiter();
    ConnectionWaiter(const ConnectionWaiter&) = delete;
    ConnectionWaiter& operator=(const ConnectionWaiter&) = delete;

    // Takes a connection over until its headers are all there; closed at once once stopped.
    void hold(int connection);
    // Closes every connection still waiting; ready is not called afterwards.
    void stop();

private:
    void run();
    // Whether the bytes waiting on a connection end a request's headers; closes it when the
    // other side is gone.
    enum class Arrived {
        Headers,
        Part,
        Gone
    };
    static Arrived look(int connection);
    void dropLocked(int connection);

    const std::chrono::milliseconds m_deadline;
    const std::function<void(int)> m_ready;
    int m_poll = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    bool m_stopped = false;
    std::map<int, std::chrono::steady_clock::time_point> m_waiting;  // connection, when it is dropped
    std::thread m_thread;
};
