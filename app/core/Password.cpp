/*
 * Turns a database password into stored text and back. The password is framed with a time stamp,
 * padded, enciphered by TEncrypt and then written as Base64, and decoding undoes these steps in
 * reverse. The block's length tells which frame was used: exactly 30 bytes means the classic frame
 * ended by ':', and any other length means the longer frame ended by a zero byte.
 */
#include "app/core/Password.h"

#include "app/core/Encrypt.h"
#include "support/Format.h"
#include "support/TimeValue.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The block every stored password had until passwords of any length and with
// any characters were kept: password, ":", time stamp, cut to 30 bytes.
constexpr size_t ClassicBlockSize = 30;

std::string ToBase64(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (count > 1)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (count > 2)
            group |= bytes[i + 2];
        // Of each four characters, count+1 carry data and the rest are '='. Two bytes give three
        // characters and one '=', and a 30-byte block gives 40 characters with no '='.
        for (size_t k = 0; k < 4; ++k)
            text.push_back(k <= count ? Alphabet[(group >> (18 - 6 * k)) & 63] : '=');
    }
    return text;
}

std::vector<uint8_t> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        throw TInvalidStoredPassword("stored password is not Base64");
    std::array<int, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(Alphabet[i])] = i;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        size_t fill = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is accepted only as the third or fourth character of the last group. A data
            // character after a '=' throws, because fill is then above zero.
            if (c == '=' && last && k >= 2) {
                ++fill;
                group <<= 6;
                continue;
            }
            const int value = values[static_cast<unsigned char>(c)];
            if (value < 0 || fill > 0)
                throw TInvalidStoredPassword("stored password is not Base64");
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (fill < 2)
            bytes.push_back(static_cast<uint8_t>(group >> 8));
        if (fill < 1)
            bytes.push_back(static_cast<uint8_t>(group));
    }
    return bytes;
}

} // namespace

std::string EncodePassword(std::string_view password) {
    const std::string stamp = FormatText("%j", {CurrentTime()});
    std::string plain(password);
    // The classic block keeps passwords of up to 29 characters without ":".
    // Any other password goes into a longer block, ended by a zero byte
    // instead of ":", that is never 30 bytes long.
    if (password.size() < ClassicBlockSize && password.find(':') == std::string_view::npos) {
        plain += ':' + stamp;
        // Padding or cutting to 30 bytes keeps the ':' inside, since the password has at most 29
        // characters. For a 29-character password the stamp is cut away entirely.
        plain.resize(ClassicBlockSize, ' ');
    } else {
        plain += '\0' + stamp;
        // A long block that comes out at 30 bytes or fewer is padded to 31, so the decoder never
        // takes it for a classic block and looks for the zero byte instead of ':'.
        if (plain.size() <= ClassicBlockSize)
            plain.resize(ClassicBlockSize + 1, ' ');
    }
    std::vector<uint8_t> block(plain.size());
    TEncrypt().EncryptBuffer(reinterpret_cast<const uint8_t*>(plain.data()), block.data(),
                             block.size());
    return ToBase64(block);
}

std::string DecodePassword(std::string_view stored) {
    const std::vector<uint8_t> block = FromBase64(stored);
    std::string plain(block.size(), '\0');
    TEncrypt().DecryptBuffer(block.data(), reinterpret_cast<uint8_t*>(plain.data()), block.size());
    if (block.empty())
        return std::string();
    const size_t end = plain.find(block.size() == ClassicBlockSize ? ':' : '\0');
    if (block.size() == ClassicBlockSize && end == std::string::npos)
        return std::string();
    return plain.substr(0, end);
}
