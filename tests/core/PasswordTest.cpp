#include "app/core/Password.h"
#include "app/core/Encrypt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Encrypt, KnownBytesAndInverse) {
    // Eight zero bytes enciphered with the initial key and constants.
    const std::vector<uint8_t> expected = {0xb8, 0x5a, 0xc7, 0xa5, 0x47, 0xb4, 0x1b, 0x90};
    std::vector<uint8_t> zeros(8, 0), cipher(8), plain(8);
    TEncrypt cipherObject;
    cipherObject.EncryptBuffer(zeros.data(), cipher.data(), cipher.size());
    EXPECT_EQ(cipher, expected);
    cipherObject.DecryptBuffer(cipher.data(), plain.data(), plain.size());
    EXPECT_EQ(plain, zeros);
}

TEST(Password, StoredTextsOfTheClassicFormRead) {
    struct Case {
        const char* stored;
        const char* password;
    };
    const Case cases[] = {
        // "secret:12/31/2004 13:45:00" and four blanks.
        {"y7Lm9hUKN5ambWwUzXJ2Ub+8f9vy8xSG5uMYX9Fo", "secret"},
        // A 30-character password left no room for its ":".
        {"2fOAdBbXe0+fdYkOPp4oJKdffP0x0n6cvZ3Dj48v", ""},
        // "ab:cd" reads back cut at its first ":".
        {"2fPZUd6xljS2mLSXS6aYLLlPdi8Hg0Ark2eFUSKm", "ab"},
        {"zAE5fh3QoYlKu6BqQfwRpRq4hPKebZ53HcDhemFM", "tenletters"},
        {"zBMibEMWawVbalWqsNv1+IjFf8x3YP63re2XhuXo", "twelveletter"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePassword(c.stored), c.password) << c.stored;
}

TEST(Password, EveryPasswordReadsBackExactly) {
    const std::string cases[] = {
        "",
        "secret",
        "tenletters",
        "twelveletter",
        std::string(29, 'x'),
        std::string(30, 'y'),
        "a password of forty-five characters, in full!",
        "a:b",
        "ten:letter",
        "pa:ss:wo:rd:with:many:colons:and:more",
        "ümlaut and blanks ",
    };
    for (const std::string& password : cases)
        EXPECT_EQ(DecodePassword(EncodePassword(password)), password) << password;
}

TEST(Password, ShortPasswordsKeepTheClassicForm) {
    for (const std::string password : {"", "secret", "tenletters", "twelveletter"})
        EXPECT_EQ(EncodePassword(password).size(), 40u) << password;
    EXPECT_NE(EncodePassword("a:b").size(), 40u);
    EXPECT_NE(EncodePassword(std::string(30, 'y')).size(), 40u);
}

TEST(Password, TheTimeStampChangesTheStoredText) {
    const std::string first = EncodePassword("tenletters");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string second = EncodePassword("tenletters");
    EXPECT_NE(first, second);
    EXPECT_EQ(DecodePassword(first), "tenletters");
    EXPECT_EQ(DecodePassword(second), "tenletters");
}

TEST(Password, TextThatIsNotBase64Fails) {
    for (const char* stored : {"abc", "ab$d", "a===", "ab=c", "!!!!"})
        EXPECT_THROW(DecodePassword(stored), TInvalidStoredPassword) << stored;
}

} // namespace
