/*
 * Takes the shared options out of the command line and resolves the level secrets on first
 * request. TakeOptions has to run before the first Secrets call, because the outcome, good or bad,
 * is then kept.
 */
#include "ToolContext.h"

#include <ostream>

#include "Levels/JsonEncryption.h"

namespace levelstool {

ToolContext::ToolContext(std::ostream& err) : m_err(err) {}

// A repeated option overrides the earlier one. On failure args keeps its old content.
bool ToolContext::TakeOptions(std::vector<std::string>& args)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        std::optional<std::string>* target = word == "--password" ? &m_password
                                             : word == "--salt"   ? &m_salt
                                             : word == "--config" ? &m_configFile
                                                                  : nullptr;
        if (!target) {
            rest.push_back(word);
            continue;
        }
        if (i + 1 >= args.size()) {
            m_err << "error: " << word << " needs a value\n";
            return false;
        }
        *target = args[++i];
    }
    args = std::move(rest);
    return true;
}

const LevelSecrets* ToolContext::Secrets()
{
    // Concurrent callers wait here for the first one. A failure also returns normally, so it
    // counts as done and is not retried or reported again.
    std::call_once(m_resolved, [this] {
        std::string error;
        if (m_password && m_salt) {
            m_secrets = LevelSecrets{*m_password, *m_salt};
        } else if (m_configFile) {
            m_secrets = ReadLevelSecrets(*m_configFile, error);
        } else {
            m_secrets = ResolveLevelSecrets(error);
        }
        if (!m_secrets) {
            m_err << "error: no level password and salt: " << error << "; or give --password and --salt\n";
            return;
        }
        // A single option given alone replaces just its half of the configured pair.
        if (m_password) {
            m_secrets->password = *m_password;
        }
        if (m_salt) {
            m_secrets->salt = *m_salt;
        }
        Quorzy::Tools::EncryptionTool::JsonEncryption::SetSalt(m_secrets->salt);
    });
    return m_secrets ? &*m_secrets : nullptr;
}

}  // namespace levelstool
