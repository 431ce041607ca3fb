#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The level password and salt shared by the game and the level tool. Read from a settings file,
// never from code, and never written to a log.
struct LevelSecrets {
    std::string password;
    std::string salt;
};

// Reads "password" and "salt" from a JSON settings file; a missing or broken file is logged
// (without its values) and gives nothing.
std::optional<LevelSecrets> LoadLevelSecrets(const std::filesystem::path& file);

// GECKO_CONFIG (a settings file, or the folder holding levels.json), else the source tree's
// config/levels.json.
std::filesystem::path DefaultLevelSecretsPath();
