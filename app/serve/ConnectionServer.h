// ConnectionServer: an HTTP server whose connections hold a thread of its pool only while one
// of their requests is read, served and answered. Before a request's headers are all in, and
// between the requests of a kept-alive connection, the connection waits in a ConnectionWaiter
// that watches every such connection from one thread; so neither a page's idle connections nor
// half-sent requests can take the threads every page needs. A request being read must keep
// coming: its client's pauses together may last a few seconds and a little more for each
// kilobyte it sends.
#pragma once

#include "serve/ConnectionWaiter.h"

#include <httplib.h>

#include <atomic>
#include <chrono>

class ConnectionServer : public httplib::Server {
public:
    // threads: the requests served at once. requestSeconds: how long a connection may take to
    // send a request's headers, and how long its pauses may add up to while its body is read,
    // to which each bytesPerSecond received adds a second.
    ConnectionServer(size_t threads, std::chrono::seconds requestSeconds, size_t bytesPerSecond);
    ~ConnectionServer() override;

    // Lets a burst of connections wait to be taken in; called once bound.
    void widenBacklog();
    // Stops listening, closes the waiting connections, and waits for the requests being served.
    void shutDown();

private:
    // Called by the library on its pool for each connection it accepts.
    bool process_and_close_socket(socket_t connection) override;
    void serveRequest(int connection);

    const std::chrono::seconds m_requestSeconds;
    const size_t m_bytesPerSecond;
    httplib::ThreadPool m_pool;
    ConnectionWaiter m_waiter;
    std::atomic<bool> m_shutDown{false};
};
