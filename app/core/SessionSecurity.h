#pragma once

#include <string>

// What the server says of a session: the address it was reached at (empty
// for a local socket) and whether the session is encrypted with TLS.
struct TSessionSecurity {
    std::string ServerAddress;
    bool Encrypted = false;
};

// A loopback address or one of this machine's own interfaces.
bool IsLocalMachineAddress(const std::string& address);

// The warning for a session that carries credentials and data over the
// network in clear: not encrypted, to an address of another machine. Empty
// when there is none.
std::string CleartextSessionWarning(const std::string& alias, const TSessionSecurity& session);
