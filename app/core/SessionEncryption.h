#pragma once

#include <optional>
#include <string>

// Whether the address a server answered on is this machine's own: none (a
// Unix socket) or a loopback address.
bool IsLocalServerAddress(const std::optional<std::string>& address);

// The warning for a session that crosses the network in clear, or empty for
// an encrypted one or one with this machine.
std::string UnencryptedSessionWarning(const std::string& alias, bool encrypted,
                                      const std::optional<std::string>& serverAddress);

// What the server of a session says of it.
struct TSessionEncryption {
    bool encrypted = false;
    // The address it answered on; none for a Unix socket.
    std::optional<std::string> serverAddress;
};

// Asks the server of the connection open under alias; nothing for a database
// system other than PostgreSQL, which this cannot ask. A failed query raises
// its error.
std::optional<TSessionEncryption> AskSessionEncryption(const std::string& alias);

// The warning for the session open under alias, or empty.
std::string SessionEncryptionWarning(const std::string& alias);
