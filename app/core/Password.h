#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

struct TInvalidStoredPassword : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The stored form of a database password: enciphered, then Base64.
std::string EncodePassword(std::string_view password);
// Throws TInvalidStoredPassword for text that is not Base64.
std::string DecodePassword(std::string_view stored);
