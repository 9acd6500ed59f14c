#pragma once

#include <string>
#include <vector>

// Where a database password may come from besides the settings file. The
// first that gives a non-empty password wins, in this order: the stored one,
// the systemd credential, the environment variable, the password file. The
// stored one comes first because peers that share the settings file (the
// desktop program's login) read and write it; the others serve a file whose
// stored password is empty, which is how a secret is kept out of it. When
// none gives one, the driver's own sources apply (odbc.ini, .pgpass).
struct TPasswordSources {
    // A file of this name in $CREDENTIALS_DIRECTORY (systemd's LoadCredential=).
    std::string Credential;
    std::string Variable;
    // Given on the command line; empty for none.
    std::string File;
};

// zurarezi-db-password and ZURAREZI_DB_PASSWORD; the secondary database's
// names say db2 instead of db.
TPasswordSources PrimaryPasswordSources();
TPasswordSources SecondaryPasswordSources();

enum class TPasswordOrigin { Stored, Credential, Environment, File, Driver };

struct TFoundPassword {
    std::string Password;
    TPasswordOrigin Origin = TPasswordOrigin::Driver;
    // The sources after the winner that also gave a password, named for a
    // note that they are not used.
    std::vector<std::string> Unused;
    // Sources that were there but could not be read, each with the reason.
    std::vector<std::string> Problems;
};

// The password a connection uses, given the decoded stored one.
TFoundPassword FindPassword(const std::string& stored, const TPasswordSources& sources);

// How a source is named in messages: never the password itself.
std::string OriginText(TPasswordOrigin origin, const TPasswordSources& sources);
