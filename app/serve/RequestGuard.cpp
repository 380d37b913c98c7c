#include "serve/RequestGuard.h"

#include <algorithm>
#include <random>

namespace {

// 32 hex digits, each from one random_device draw, give 128 random bits.
std::string randomToken()
{
    std::random_device device;
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i)
        token += kHex[device() % 16];
    return token;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameSecret(const std::string& given, const std::string& secret)
{
    // A length mismatch already counts as a difference, but the loop still runs over the secret's
    // full length, padding a shorter given with 0.
    unsigned difference = given.size() != secret.size();
    for (size_t i = 0; i < secret.size(); ++i)
        difference |= unsigned(i < given.size() ? given[i] : 0) ^ unsigned(secret[i]);
    return difference == 0;
}

// Splits the header on ';', trims leading spaces and returns the value of the first pair whose
// name matches: "a=1; gxv_token=abc" gives "abc". No match gives empty, which never equals the
// 32-character token.
std::string cookieValue(const std::string& header, const std::string& name)
{
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        // Matching "name=" rather than the name alone keeps "gxv_token2=..." from matching.
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// Host names compare case-insensitively; the allowed list is already lower case.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

RequestGuard::RequestGuard(int port) : m_token(randomToken())
{
    const std::string suffix = ":" + std::to_string(port);
    // Only these three forms, each with this exact port, are accepted; a Host without a port or
    // with another port is refused.
    m_hosts = {"127.0.0.1" + suffix, "localhost" + suffix, "[::1]" + suffix};
}

bool RequestGuard::isOwnHost(const std::string& host) const
{
    return std::find(m_hosts.begin(), m_hosts.end(), lowered(host)) != m_hosts.end();
}

bool RequestGuard::hasToken(const std::string& tokenParam, const std::string& cookieHeader) const
{
    // A ?token= given takes precedence: when it is wrong the cookie is not consulted.
    if (!tokenParam.empty())
        return sameSecret(tokenParam, m_token);
    return sameSecret(cookieValue(cookieHeader, kCookieName), m_token);
}

std::string RequestGuard::check(const std::string& host, const std::string& origin,
                                const std::string& tokenParam, const std::string& cookieHeader) const
{
    if (!isOwnHost(host))
        return "this server answers only to its own address, not to " + (host.empty() ? "no host" : host);
    if (!origin.empty()) {
        const std::string prefix = "http://";
        if (lowered(origin).compare(0, prefix.size(), prefix) != 0 ||
            !isOwnHost(origin.substr(prefix.size())))
            return "requests from other sites are refused";
    }
    if (!hasToken(tokenParam, cookieHeader))
        return "the address's secret is missing or wrong: open the address gxhost printed";
    return {};
}
