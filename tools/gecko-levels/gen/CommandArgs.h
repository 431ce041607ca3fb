#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace levelgen {

// "--name value" and "--flag" words of a subcommand.
class CommandArgs {
public:
    // Unknown names, a missing value or a stray word leave an error.
    CommandArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
                const std::set<std::string>& flags);

    const std::string& Error() const { return m_error; }
    bool Has(const std::string& name) const { return m_values.count(name) > 0 || m_flags.count(name) > 0; }
    std::optional<std::string> Value(const std::string& name) const;
    // A whole number of the option; an option that is not one sets the error.
    std::optional<long long> Number(const std::string& name);
    void Fail(const std::string& error)
    {
        if (m_error.empty()) {
            m_error = error;
        }
    }

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
    std::string m_error;
};

// "WxH" with both parts positive.
std::optional<std::pair<int, int>> ParseBoardSize(const std::string& text);

}  // namespace levelgen
