#pragma once

#include <string>

class TIniSetup;

// The warning for a settings file that stores a database password and that
// accounts other than its owner may read; empty when there is none. Its
// cipher has a fixed key, so whoever reads the file has the password.
std::string ReadableSecretWarning(const TIniSetup& setup);

// The short form for a place that names the file already: "settings file
// readable by others (mode 0644)"; empty when there is nothing to say.
std::string ReadableSecretNote(const TIniSetup& setup);
