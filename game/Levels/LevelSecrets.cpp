#include "Levels/LevelSecrets.h"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* SECRETS_FILE_NAME = "levels.json";

// Only the member's name goes to the log, never its value.
std::optional<std::string> ReadSecret(const nlohmann::json& doc, const char* member, const fs::path& file)
{
    const auto it = doc.find(member);
    if (it == doc.end()) {
        spdlog::error("Level settings {}: member \"{}\" is missing", file.string(), member);
        return std::nullopt;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        spdlog::error("Level settings {}: member \"{}\" must be a non-empty string", file.string(), member);
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

std::optional<LevelSecrets> LoadLevelSecrets(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        spdlog::error("Level settings {} cannot be read", file.string());
        return std::nullopt;
    }
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        spdlog::error("Level settings {} is not a JSON object", file.string());
        return std::nullopt;
    }
    auto password = ReadSecret(doc, "password", file);
    auto salt = ReadSecret(doc, "salt", file);
    if (!password || !salt) {
        return std::nullopt;
    }
    return LevelSecrets{std::move(*password), std::move(*salt)};
}

fs::path DefaultLevelSecretsPath()
{
    if (const char* env = std::getenv("GECKO_CONFIG"); env && *env) {
        const fs::path configured(env);
        std::error_code ec;
        if (fs::is_directory(configured, ec)) {
            return configured / SECRETS_FILE_NAME;
        }
        return configured;
    }
    return fs::path(GECKO_SOURCE_CONFIG) / SECRETS_FILE_NAME;
}
