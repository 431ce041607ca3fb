#pragma once

#include <cstddef>

// The level secrets as the build wrote them from the level settings file: each byte masked with the
// mask, which repeats; the key is the derived key and IV of those secrets.
struct LevelSecretsBuiltIn {
    const unsigned char* password;
    std::size_t passwordSize;
    const unsigned char* salt;
    std::size_t saltSize;
    const unsigned char* key;
    std::size_t keySize;
    const unsigned char* mask;
    std::size_t maskSize;
};

// Null when there was no settings file to build from. Defined in the generated source.
const LevelSecretsBuiltIn* BuiltInLevelSecretBytes();
