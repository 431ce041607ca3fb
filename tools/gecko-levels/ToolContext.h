#pragma once

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Levels/LevelSecrets.h"

namespace levelstool {

// What every command shares: the level secrets (from --password/--salt or the settings file,
// read only when a command needs them) and the error stream.
class ToolContext {
public:
    explicit ToolContext(std::ostream& err);

    // Takes --password P, --salt S and --config FILE out of args; false (reported) on a dangling option.
    bool TakeOptions(std::vector<std::string>& args);

    // The secrets with the salt put in effect, or null (reported once) when they cannot be had.
    // Safe to call from several threads.
    const LevelSecrets* Secrets();

    std::ostream& Err() const { return m_err; }

private:
    std::ostream& m_err;
    std::optional<std::string> m_password;
    std::optional<std::string> m_salt;
    std::optional<std::string> m_configFile;
    std::optional<LevelSecrets> m_secrets;
    std::once_flag m_resolved;
};

}  // namespace levelstool
