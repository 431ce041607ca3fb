#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The level password and salt shared by the game and the level tool. Built into the program from the
// level settings file (config/levels.json) when it is built; a settings file named by GECKO_CONFIG
// overrides them at run time. Never written to a log.
struct LevelSecrets {
    std::string password;
    std::string salt;
};

// Reads "password" and "salt" from a JSON settings file; on failure `error` says why, without a value.
std::optional<LevelSecrets> ReadLevelSecrets(const std::filesystem::path& file, std::string& error);
// The same, logging the failure.
std::optional<LevelSecrets> LoadLevelSecrets(const std::filesystem::path& file);

// The copy built into this program; nothing when the build had no settings file. Its key is known
// without the costly derivation.
std::optional<LevelSecrets> BuiltInLevelSecrets();

// The settings file GECKO_CONFIG names (a file, or the folder holding levels.json), when it is set.
std::optional<std::filesystem::path> LevelSecretsOverridePath();

// GECKO_CONFIG's settings when it is set, else the built-in copy; `error` says why there are none.
std::optional<LevelSecrets> ResolveLevelSecrets(std::string& error);
// The same, logging the reason.
std::optional<LevelSecrets> ResolveLevelSecrets();
