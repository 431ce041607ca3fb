#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quorzy::Tools::EncryptionTool {

// Stand-alone loaders by resource path for developer use; each failure is logged and gives nothing.
class JsonLevelLoader {
public:
    static std::optional<std::string> LoadEncryptedLevel(std::string_view levelName, std::string_view password);
    static std::optional<std::string> LoadPlainLevel(std::string_view levelName);
};

}  // namespace Quorzy::Tools::EncryptionTool
