#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Board/LevelData.h"

namespace Quorzy::Tools::EncryptionTool {

// The encrypted level container: gzip, then AES-256-CBC with PKCS#7 padding; key and IV are
// one 48-byte PBKDF2-HMAC-SHA1 derivation from the password and the salt. No header, nothing stored.
class JsonEncryption {
public:
    static constexpr int ITERATIONS = 10000;
    static constexpr std::size_t KEY_SIZE = 32;
    static constexpr std::size_t IV_SIZE = 16;
    static constexpr std::size_t BLOCK_SIZE = 16;
    // A level's text may not inflate beyond this; a small file that would inflate to gigabytes stops here.
    static constexpr std::size_t MAX_INFLATED_BYTES = LevelData::MAX_TEXT_BYTES;
    using KeyMaterial = std::array<std::uint8_t, KEY_SIZE + IV_SIZE>;

    static std::vector<std::uint8_t> EncryptJson(std::string_view jsonText, std::string_view password);
    // Throws std::runtime_error on a wrong password or damaged data; never returns garbage.
    static std::string DecryptJson(std::span<const std::uint8_t> encryptedData, std::string_view password);

    static std::vector<std::uint8_t> CompressData(std::span<const std::uint8_t> data);
    // Throws std::runtime_error when the data is not a complete, intact gzip stream or inflates beyond
    // MAX_INFLATED_BYTES.
    static std::vector<std::uint8_t> DecompressData(std::span<const std::uint8_t> data);

    // Key material known beforehand (derived when the program was built) spares the derivation.
    static void RememberKeyMaterial(std::string_view password, std::string_view salt, const KeyMaterial& material);

    // Set once before use; when never set, the salt comes from the level settings (ResolveLevelSecrets).
    static void SetSalt(std::string salt);
    static const std::string& Salt();

    // One full derivation, bypassing the cache that Encrypt/Decrypt use.
    static KeyMaterial DeriveKeyMaterial(std::string_view password, std::string_view salt);
};

}  // namespace Quorzy::Tools::EncryptionTool
