#pragma once

#include <map>
#include <string>

#include "Services/Analytics/IAttribution.h"

namespace Quorzy {

// Records attribution events as lines of the "attribution" service; each line carries the global
// properties. The keys it is given never leave it.
class DesktopAttribution : public IAttribution {
public:
    void SetGlobalProperty(std::string_view key, std::string_view value, bool overwrite) override;
    void Configure(std::string_view apiKey, std::string_view secret, std::string_view socialAppId) override;
    void Start() override;
    void Event(std::string_view name) override;
    void Event(std::string_view name, const Attributes& attributes) override;
    void AdRevenue(std::string_view platform, std::string_view currency, double revenue, std::string_view adUnitId,
                   std::string_view network, std::string_view placement) override;

    bool Started() const { return m_started; }
    bool HasKeys() const { return !m_apiKey.empty() && !m_secret.empty(); }

private:
    std::map<std::string, std::string, std::less<>> m_globals;
    std::string m_apiKey;
    std::string m_secret;
    std::string m_socialAppId;
    bool m_started = false;
};

}  // namespace Quorzy
