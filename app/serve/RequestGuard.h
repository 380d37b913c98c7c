// RequestGuard: decides whether a request may reach the module at all. A local server is
// reachable by every page the user's browser opens, so a request must carry the secret printed
// with the address (as ?token=, or the cookie set on the first load), name this server in its
// Host header (a foreign name is a DNS-rebinding attempt), and, when it says where it comes
// from, come from this server's own pages.
#pragma once

#include <string>
#include <vector>

class RequestGuard {
public:
    // A new random secret; port is the one the server listens on.
    explicit RequestGuard(int port);

    const std::string& token() const { return m_token; }
    static constexpr const char* kCookieName = "gxv_token";

    // Empty when the request may go on, else why it is refused. tokenParam is the ?token=
    // value, cookieHeader the whole Cookie header; an empty origin means none was sent.
    std::string check(const std::string& host, const std::string& origin, const std::string& tokenParam,
                      const std::string& cookieHeader) const;

private:
    bool isOwnHost(const std::string& host) const;
    bool hasToken(const std::string& tokenParam, const std::string& cookieHeader) const;

    std::string m_token;
    std::vector<std::string> m_hosts;
};
