#include "Levels/LevelFileEncryptor.h"

#include <stdexcept>
#include <string>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelGenerator.h"

using Quorzy::Tools::EncryptionTool::JsonEncryption;

std::vector<std::uint8_t> LevelFileEncryptor::Encrypt(std::string_view jsonText, std::string_view password)
{
    std::string text(jsonText);
    for (int padding = 0; padding <= MAX_PADDING; ++padding) {
        std::vector<std::uint8_t> encrypted = JsonEncryption::EncryptJson(text, password);
        if (LevelGenerator::IsEncryptedData(encrypted)) {
            return encrypted;
        }
        text.push_back(' ');
    }
    // Each try fails with odds of about 1 in 128; reaching here means the cipher is broken.
    throw std::runtime_error("every ciphertext of this level starts like plain JSON");
}
