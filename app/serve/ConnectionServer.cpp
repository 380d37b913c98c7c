#include "serve/ConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Hands the library's accepted connections to the server's own pool, which outlives the
// library's use of it: the waiter may still hand connections on until it is stopped.
class PoolHandle : public httplib::TaskQueue {
public:
    explicit PoolHandle(httplib::ThreadPool& pool) : m_pool(pool) {}
    void enqueue(std::function<void()> task) override { m_pool.enqueue(std::move(task)); }
    void shutdown() override {}

private:
    httplib::ThreadPool& m_pool;
};

std::string addressOf(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

int portOf(const sockaddr_storage& address)
{
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// One request's connection. The client's pauses while the request is read are added up: they
// may last so long in all and a second more for each bytesPerSecond it sent, so a client that
// trickles its body loses the connection, while time the server spends on what it read costs
// the client nothing.
class RequestStream : public httplib::Stream {
public:
    RequestStream(int connection, Seconds readTimeout, Seconds writeTimeout, Seconds allowance,
                  size_t bytesPerSecond)
        : m_connection(connection), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout),
          m_allowance(allowance), m_bytesPerSecond(double(bytesPerSecond))
    {}

    bool is_readable() const override { return m_buffered < m_filled || waitFor(POLLIN); }
    bool is_writable() const override { return waitFor(POLLOUT); }

    ssize_t read(char* to, size_t size) override
    {
        if (m_buffered < m_filled) {
            const size_t taken = std::min(size, m_filled - m_buffered);
            std::memcpy(to, m_buffer + m_buffered, taken);
            m_buffered += taken;
            return ssize_t(taken);
        }
        if (!waitFor(POLLIN))
            return -1;
        // Headers are read a byte at a time: they come from a buffer, not one call each.
        const bool small = size < sizeof m_buffer;
        const ssize_t got = ::recv(m_connection, small ? m_buffer : to, small ? sizeof m_buffer : size, 0);
        if (got <= 0)
            return got;
        m_allowance += Seconds(double(got) / m_bytesPerSecond);
        if (!small)
            return got;
        m_filled = size_t(got);
        m_buffered = 0;
        return read(to, size);
    }

    ssize_t write(const char* from, size_t size) override
    {
        return waitFor(POLLOUT) ? ::send(m_connection, from, size, MSG_NOSIGNAL) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_connection, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressOf(address), port = portOf(address);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_connection, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = addressOf(address), port = portOf(address);
    }
    socket_t socket() const override { return m_connection; }

private:
    // Waits for the connection to be ready; a wait to read counts against the allowance.
    bool waitFor(short what) const
    {
        Seconds limit = what == POLLIN ? std::min(m_readTimeout, m_allowance - m_paused) : m_writeTimeout;
        if (limit <= Seconds(0))
            return false;
        pollfd ready{m_connection, what, 0};
        const auto start = Clock::now();
        const int count = ::poll(&ready, 1, int(std::ceil(limit.count() * 1000)));
        if (what == POLLIN)
            m_paused += Clock::now() - start;
        return count > 0 && (ready.revents & (what | POLLHUP)) != 0;
    }

    const int m_connection;
    const Seconds m_readTimeout, m_writeTimeout;
    Seconds m_allowance;
    mutable Seconds m_paused{0};
    const double m_bytesPerSecond;
    char m_buffer[4096];
    size_t m_buffered = 0, m_filled = 0;
};

}  // namespace

ConnectionServer::ConnectionServer(size_t threads, std::chrono::seconds requestSeconds, size_t bytesPerSecond)
    : m_requestSeconds(requestSeconds), m_bytesPerSecond(bytesPerSecond), m_pool(threads),
      m_waiter(requestSeconds,
               [this](int connection) { m_pool.enqueue([this, connection] { serveRequest(connection); }); })
{
    new_task_queue = [this] { return new PoolHandle(m_pool); };
}

ConnectionServer::~ConnectionServer()
{
    shutDown();
}

void ConnectionServer::widenBacklog()
{
    // The library listens with a backlog of 5: a burst of connections (a page's parallel
    // requests, or many held ones) would otherwise wait a second each for their turn.
    ::listen(svr_sock_, SOMAXCONN);
}

void ConnectionServer::shutDown()
{
    if (m_shutDown.exchange(true))
        return;
    stop();
    m_waiter.stop();
    m_pool.shutdown();
}

bool ConnectionServer::process_and_close_socket(socket_t connection)
{
    m_waiter.hold(connection);
    return true;
}

void ConnectionServer::serveRequest(int connection)
{
    const auto seconds = [](time_t s, time_t us) { return Seconds(double(s) + double(us) / 1e6); };
    RequestStream stream(connection, seconds(read_timeout_sec_, read_timeout_usec_),
                         seconds(write_timeout_sec_, write_timeout_usec_), m_requestSeconds,
                         m_bytesPerSecond);
    bool closed = false;
    const bool served = process_request(stream, !is_running(), closed, nullptr);
    if (served && !closed && is_running())
        return m_waiter.hold(connection);
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
}
