/*
 * Decides whether a session reported as unencrypted goes to another machine before warning about
 * it. The server's address text is parsed into a sockaddr_storage. It is then tested against the
 * IPv4 and IPv6 loopback forms and against every address getifaddrs lists for this host's
 * interfaces. The warning is given only for a parsable address that is neither, and never for an
 * empty address.
 */
#include "app/core/SessionSecurity.h"

#include "support/Format.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>

namespace {

// The address as the kernel keeps it, for comparing; false when it is none.
bool Parse(const std::string& text, sockaddr_storage& address) {
    // Zeroing first means a failed parse leaves no stale family or address behind.
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        address.ss_family = AF_INET;
        return true;
    }
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        address.ss_family = AF_INET6;
        return true;
    }
    return false;
}

bool IsLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(&address)->sin_addr.s_addr) >> 24) ==
               127;
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    // An IPv4-mapped address ::ffff:a.b.c.d holds the IPv4 address in bytes 12..15, so byte 12 is
    // its first octet.
    if (IN6_IS_ADDR_V4MAPPED(&v6))
        return v6.s6_addr[12] == 127;
    return IN6_IS_ADDR_LOOPBACK(&v6);
}

bool SameAddress(const sockaddr_storage& a, const sockaddr* b) {
    if (b == nullptr || a.ss_family != b->sa_family)
        return false;
    if (a.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(&a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
}

bool IsOwnInterfaceAddress(const sockaddr_storage& address) {
    ifaddrs* list = nullptr;
    // If the interfaces cannot be listed, the address counts as another machine's, so the warning
    // is shown.
    if (::getifaddrs(&list) != 0)
        return false;
    bool own = false;
    for (const ifaddrs* entry = list; entry != nullptr && !own; entry = entry->ifa_next)
        own = SameAddress(address, entry->ifa_addr);
    ::freeifaddrs(list);
    return own;
}

} // namespace

bool IsLocalMachineAddress(const std::string& address) {
    sockaddr_storage parsed;
    // Text that is neither IPv4 nor IPv6, such as a host name, is never taken as local.
    if (!Parse(address, parsed))
        return false;
    return IsLoopback(parsed) || IsOwnInterfaceAddress(parsed);
}

std::string CleartextSessionWarning(const std::string& alias, const TSessionSecurity& session) {
    // A local socket never leaves the machine.
    if (session.Encrypted || session.ServerAddress.empty() ||
        IsLocalMachineAddress(session.ServerAddress))
        return {};
    return FormatText("Warning: the session with \"%p\" at %p is not encrypted: the password and "
                      "the data cross the network in clear. Turn TLS on with SSLmode = require "
                      "(or verify-full) in the data source's entry in odbc.ini",
                      {alias, session.ServerAddress});
}
