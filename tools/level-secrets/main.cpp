// gecko-level-secrets: writes the source that builds the level password and salt into the game and
// the level tool. They are read from the settings file when the program is built, kept masked so that
// the program's text does not show them, and the key they stand for is derived here once instead of
// at every start. Nothing is printed but errors, and never a value.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "Levels/JsonEncryption.h"

namespace {

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

constexpr const char* MASK_LABEL = "Gecko Getaway level settings";
constexpr std::size_t MASK_SIZE = 64;

// Any fixed bytes will do: the mask only keeps the secrets out of a plain look at the program.
std::vector<unsigned char> Mask()
{
    std::vector<unsigned char> mask;
    for (unsigned char round = 0; mask.size() < MASK_SIZE; ++round) {
        std::string input = std::string(MASK_LABEL) + static_cast<char>(round);
        std::array<unsigned char, 32> digest{};
        unsigned int length = 0;
        EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha256(), nullptr);
        mask.insert(mask.end(), digest.begin(), digest.begin() + length);
    }
    mask.resize(MASK_SIZE);
    return mask;
}

std::string Masked(const std::string& name, const unsigned char* bytes, std::size_t size,
                   const std::vector<unsigned char>& mask)
{
    std::ostringstream out;
    out << "constexpr unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < size; ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i] ^ mask[i % mask.size()]) << ",";
    }
    out << "\n};\n";
    return out.str();
}

bool Write(const fs::path& file, const std::string& text)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "gecko-level-secrets: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

const char* HEADER =
    "// Written by gecko-level-secrets from the level settings file when the program was built.\n"
    "// Do not edit or commit it.\n"
    "#include \"Levels/LevelSecretsBuiltIn.h\"\n\n";

std::string Without()
{
    return std::string(HEADER) + "const LevelSecretsBuiltIn* BuiltInLevelSecretBytes() { return nullptr; }\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gecko-level-secrets SETTINGS.json OUT.cpp\n");
        return 2;
    }
    const fs::path settings(argv[1]);
    const fs::path target(argv[2]);
    std::error_code ec;
    if (!fs::exists(settings, ec)) {
        std::fprintf(stderr, "gecko-level-secrets: %s is missing; this build has no level password and salt\n",
                     settings.string().c_str());
        return Write(target, Without()) ? 0 : 1;
    }
    std::ifstream in(settings, std::ios::binary);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    const auto text = [&](const char* member) -> std::string {
        if (!doc.is_object() || !doc.contains(member) || !doc[member].is_string()) {
            return {};
        }
        return doc[member].get<std::string>();
    };
    const std::string password = text("password");
    const std::string salt = text("salt");
    if (password.empty() || salt.empty()) {
        std::fprintf(stderr, "gecko-level-secrets: %s needs the members \"password\" and \"salt\" as texts\n",
                     settings.string().c_str());
        return 1;
    }

    JsonEncryption::KeyMaterial key{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          JsonEncryption::ITERATIONS, EVP_sha1(), static_cast<int>(key.size()), key.data()) != 1) {
        std::fprintf(stderr, "gecko-level-secrets: key derivation failed\n");
        return 1;
    }
    const std::vector<unsigned char> mask = Mask();
    std::ostringstream out;
    out << HEADER << "namespace {\n\n"
        << Masked("MASK", mask.data(), mask.size(), std::vector<unsigned char>(mask.size(), 0))
        << Masked("PASSWORD", reinterpret_cast<const unsigned char*>(password.data()), password.size(), mask)
        << Masked("SALT", reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), mask)
        << Masked("KEY", key.data(), key.size(), mask)
        << "\nconstexpr LevelSecretsBuiltIn BYTES{PASSWORD, sizeof PASSWORD, SALT, sizeof SALT, KEY, sizeof KEY, MASK,\n"
           "                                   sizeof MASK};\n\n"
           "}  // namespace\n\n"
           "const LevelSecretsBuiltIn* BuiltInLevelSecretBytes() { return &BYTES; }\n";
    OPENSSL_cleanse(key.data(), key.size());
    return Write(target, out.str()) ? 0 : 1;
}
