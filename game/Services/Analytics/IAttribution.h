#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Quorzy {

// The attribution service: custom events and advert revenue.
class IAttribution {
public:
    using Attributes = std::map<std::string, std::string>;

    virtual ~IAttribution() = default;

    virtual void SetGlobalProperty(std::string_view key, std::string_view value, bool overwrite) = 0;
    // Keys are secrets: an implementation keeps them to itself.
    virtual void Configure(std::string_view apiKey, std::string_view secret, std::string_view socialAppId) = 0;
    virtual void Start() = 0;
    virtual void Event(std::string_view name) = 0;
    virtual void Event(std::string_view name, const Attributes& attributes) = 0;
    virtual void AdRevenue(std::string_view platform, std::string_view currency, double revenue,
                           std::string_view adUnitId, std::string_view network, std::string_view placement) = 0;
};

}  // namespace Quorzy
