/*
 * Finds the level password and salt, either in a JSON settings file or in masked bytes built into
 * the program. ResolveLevelSecrets picks the source: a path from GECKO_CONFIG wins outright, and
 * the built-in copy is used just when that variable is unset or empty. Failures travel as an empty
 * optional plus a reason in `error`, and the overloads without `error` log that reason. The
 * built-in copy is unmasked once per process and also registers its ready-made key with
 * JsonEncryption.
 */
#include "Levels/LevelSecrets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelSecretsBuiltIn.h"

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

namespace {

constexpr const char* SECRETS_FILE_NAME = "levels.json";

// Only the member's name goes into the reason, never its value.
std::optional<std::string> ReadSecret(const nlohmann::json& doc, const char* member, const fs::path& file,
                                      std::string& error)
{
    const auto it = doc.find(member);
    if (it == doc.end()) {
        error = fmt::format("Level settings {}: member \"{}\" is missing", file.string(), member);
        return std::nullopt;
    }
    // The type test must come first, because get_ref throws when the value is not a string.
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        error = fmt::format("Level settings {}: member \"{}\" must be a non-empty string", file.string(), member);
        return std::nullopt;
    }
    return it->get<std::string>();
}

// XORs each byte with the mask, which repeats: with a 4-byte mask, byte 5 uses mask[1]. The caller
// must rule out a zero maskSize, since it is the divisor here.
std::string Unmasked(const unsigned char* bytes, std::size_t size, const LevelSecretsBuiltIn& built)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(bytes[i] ^ built.mask[i % built.maskSize]);
    }
    return text;
}

}  // namespace

std::optional<LevelSecrets> ReadLevelSecrets(const fs::path& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("Level settings {} cannot be read", file.string());
        return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test turns into an error.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = fmt::format("Level settings {} is not a JSON object", file.string());
        return std::nullopt;
    }
    auto password = ReadSecret(doc, "password", file, error);
    if (!password) {
        return std::nullopt;
    }
    auto salt = ReadSecret(doc, "salt", file, error);
    if (!salt) {
        return std::nullopt;
    }
    return LevelSecrets{std::move(*password), std::move(*salt)};
}

std::optional<LevelSecrets> LoadLevelSecrets(const fs::path& file)
{
    std::string error;
    auto secrets = ReadLevelSecrets(file, error);
    if (!secrets) {
        spdlog::error("{}", error);
    }
    return secrets;
}

std::optional<LevelSecrets> BuiltInLevelSecrets()
{
    // A static local, so the lambda runs on the first call and later calls copy its result, even
    // when that result is empty.
    static const std::optional<LevelSecrets> secrets = []() -> std::optional<LevelSecrets> {
        const LevelSecretsBuiltIn* built = BuiltInLevelSecretBytes();
        if (!built || built->maskSize == 0) {
            return std::nullopt;
        }
        LevelSecrets s{Unmasked(built->password, built->passwordSize, *built),
                       Unmasked(built->salt, built->saltSize, *built)};
        JsonEncryption::KeyMaterial key{};
        // The size is capped at the array's, so the copy below cannot run past the end of key.
        const std::string keyBytes = Unmasked(built->key, std::min(built->keySize, key.size()), *built);
        std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
        JsonEncryption::RememberKeyMaterial(s.password, s.salt, key);
        return s;
    }();
    return secrets;
}

std::optional<fs::path> LevelSecretsOverridePath()
{
    const char* env = std::getenv("GECKO_CONFIG");
    if (!env || !*env) {
        return std::nullopt;
    }
    const fs::path configured(env);
    std::error_code ec;
    // The error_code overload does not throw. A path that does not exist counts as no directory
    // and is returned as it stands, leaving the report to ReadLevelSecrets.
    return fs::is_directory(configured, ec) ? configured / SECRETS_FILE_NAME : configured;
}

std::optional<LevelSecrets> ResolveLevelSecrets(std::string& error)
{
    // A failed override is returned as a failure; it does not fall back to the built-in copy.
    if (const auto file = LevelSecretsOverridePath()) {
        return ReadLevelSecrets(*file, error);
    }
    auto secrets = BuiltInLevelSecrets();
    if (!secrets) {
        error = "This program was built without config/levels.json, so it has no level password and salt; "
                "build it with that file, or name a settings file with GECKO_CONFIG";
    }
    return secrets;
}

std::optional<LevelSecrets> ResolveLevelSecrets()
{
    std::string error;
    auto secrets = ResolveLevelSecrets(error);
    if (!secrets) {
        spdlog::error("{}", error);
    }
    return secrets;
}
