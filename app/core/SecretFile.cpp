/*
 * Warns when the settings file both stores a database password and lets its group or others read
 * it. stat gives the mode bits, and the passwords of the primary and secondary sections are
 * decoded to find a non-empty one. ReadableMode renders the mode in octal, and the long warning
 * and the short note both build on it, so they are empty in exactly the same cases.
 */
#include "app/core/SecretFile.h"

#include "app/core/Password.h"
#include "settings/IniSetup.h"
#include "support/Format.h"

#include <sys/stat.h>

#include <optional>

namespace {

bool HoldsPassword(const std::string& stored) {
    try {
        return !DecodePassword(stored).empty();
    } catch (const TInvalidStoredPassword&) {
        // Text that is not Base64 gives no password to anyone.
        return false;
    }
}

bool StoresPassword(const TIniSetup& setup) {
    for (const char* section : {PrimaryDatabaseSection, SecondaryDatabaseSection}) {
        if (HoldsPassword(setup.ReadDatabaseSetting(section, PasswordKey, "").value_or("")))
            return true;
    }
    return false;
}

// The file's mode as "0644" when it stores a password that others may read.
std::optional<std::string> ReadableMode(const TIniSetup& setup) {
    // A settings file with no path, or one that stat cannot read, gives no warning. The cheap mode
    // test runs before any password is decoded.
    struct stat info {};
    if (setup.Path().empty() || ::stat(setup.Path().c_str(), &info) != 0 ||
        (info.st_mode & (S_IRGRP | S_IROTH)) == 0 || !StoresPassword(setup))
        return std::nullopt;
    static const char* const digits = "01234567";
    std::string mode(1, '0');
    // Gives three octal digits: owner, then group, then others. For example, st_mode 0100644 gives
    // bits 6..8 = 6, 3..5 = 4 and 0..2 = 4, so "0644". The file-type, setuid, setgid and sticky
    // bits are dropped.
    for (const int shift : {6, 3, 0})
        mode += digits[(info.st_mode >> shift) & 7];
    return mode;
}

} // namespace

std::string ReadableSecretWarning(const TIniSetup& setup) {
    const std::optional<std::string> mode = ReadableMode(setup);
    if (!mode)
        return {};
    return FormatText("Warning: the settings file \"%p\" stores a database password and others "
                      "can read it (mode %p): chmod 600 it, or keep the password elsewhere",
                      {setup.Path(), *mode});
}

std::string ReadableSecretNote(const TIniSetup& setup) {
    const std::optional<std::string> mode = ReadableMode(setup);
    return mode ? "settings file readable by others (mode " + *mode + ")" : std::string();
}
