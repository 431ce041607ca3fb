#include "ToolContext.h"

#include <ostream>

#include "Levels/JsonEncryption.h"

namespace levelstool {

ToolContext::ToolContext(std::ostream& err) : m_err(err) {}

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
    std::call_once(m_resolved, [this] {
        if (m_password && m_salt) {
            m_secrets = LevelSecrets{*m_password, *m_salt};
        } else {
            const std::filesystem::path file = m_configFile ? std::filesystem::path(*m_configFile)
                                                            : DefaultLevelSecretsPath();
            m_secrets = LoadLevelSecrets(file);
            if (m_secrets) {
                if (m_password) {
                    m_secrets->password = *m_password;
                }
                if (m_salt) {
                    m_secrets->salt = *m_salt;
                }
            } else {
                m_err << "error: no level password and salt: give --password and --salt, or fix "
                      << file.string() << "\n";
            }
        }
        if (m_secrets) {
            Quorzy::Tools::EncryptionTool::JsonEncryption::SetSalt(m_secrets->salt);
        }
    });
    return m_secrets ? &*m_secrets : nullptr;
}

}  // namespace levelstool
