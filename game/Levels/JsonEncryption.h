#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quorzy::Tools::EncryptionTool {

// The encrypted level container: gzip, then AES-256-CBC with PKCS#7 padding; key and IV are
// one 48-byte PBKDF2-HMAC-SHA1 derivation from the password and the salt. No header, nothing stored.
class JsonEncryption {
public:
    static constexpr int ITERATIONS = 10000;
    static constexpr std::size_t KEY_SIZE = 32;
    static constexpr std::size_t IV_SIZE = 16;
    static constexpr std::size_t BLOCK_SIZE = 16;
    using KeyMaterial = std::array<std::uint8_t, KEY_SIZE + IV_SIZE>;

    static std::vector<std::uint8_t> EncryptJson(std::string_view jsonText, std::string_view password);
    // Throws std::runtime_error on a wrong password or damaged data; never returns garbage.
    static std::string DecryptJson(std::span<const std::uint8_t> encryptedData, std::string_view password);

    static std::vector<std::uint8_t> CompressData(std::span<const std::uint8_t> data);
    // Throws std::runtime_error when the data is not a complete, intact gzip stream.
    static std::vector<std::uint8_t> DecompressData(std::span<const std::uint8_t> data);

    // Set once before use; when never set, the salt comes from the level settings file.
    static void SetSalt(std::string salt);
    static const std::string& Salt();

    // One full derivation, bypassing the cache that Encrypt/Decrypt use.
    static KeyMaterial DeriveKeyMaterial(std::string_view password, std::string_view salt);
};

}  // namespace Quorzy::Tools::EncryptionTool
