#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Encrypts level JSON for shipping. The game tells the two file forms apart by the first bytes, so
// a ciphertext that happens to start like JSON ('{' or '[' after whitespace) would be read as a
// plain file and fail; such a text gets trailing spaces (insignificant in JSON) until it does not.
class LevelFileEncryptor {
public:
    static constexpr int MAX_PADDING = 64;

    // The salt in effect is JsonEncryption::Salt(). Throws std::runtime_error like EncryptJson.
    static std::vector<std::uint8_t> Encrypt(std::string_view jsonText, std::string_view password);
};
