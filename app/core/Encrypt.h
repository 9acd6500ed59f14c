#pragma once

#include <cstddef>
#include <cstdint>

// The byte cipher of stored passwords. Each output byte is the input byte
// XOR bits 8..15 of a state that is fed back with the cipher byte.
class TEncrypt {
  public:
    int32_t key = 47261;
    int32_t const1 = 36179;
    int32_t const2 = 29354;

    void EncryptBuffer(const uint8_t* input, uint8_t* output, size_t n) const;
    void DecryptBuffer(const uint8_t* input, uint8_t* output, size_t n) const;
};
