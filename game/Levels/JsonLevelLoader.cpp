/*
 * Fetches a level's text by resource path, either decrypted with the caller's password or as
 * stored. A missing resource and a thrown std::exception both end as a log line and an empty
 * optional, so the caller cannot tell the causes apart.
 */
#include "Levels/JsonLevelLoader.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "Levels/JsonEncryption.h"
#include "engine/res/Resources.h"

namespace Quorzy::Tools::EncryptionTool {

std::optional<std::string> JsonLevelLoader::LoadEncryptedLevel(std::string_view levelName, std::string_view password)
{
    try {
        const auto bytes = eng::Resources::LoadBytes(levelName);
        if (!bytes) {
            spdlog::error("找不到关卡文件: {}.bytes", levelName);
            return std::nullopt;
        }
        // A wrong password or damaged data throws here, so the success line below is logged only
        // after decryption has worked.
        std::string json = JsonEncryption::DecryptJson(*bytes, password);
        spdlog::info("成功加载关卡: {}", levelName);
        return json;
    } catch (const std::exception& e) {
        spdlog::error("加载关卡失败 {}: {}", levelName, e.what());
        return std::nullopt;
    }
}

std::optional<std::string> JsonLevelLoader::LoadPlainLevel(std::string_view levelName)
{
    try {
        auto text = eng::Resources::LoadText(levelName);
        if (!text) {
            spdlog::error("找不到关卡文件: {}", levelName);
            return std::nullopt;
        }
        spdlog::info("成功加载关卡: {}", levelName);
        return text;
    } catch (const std::exception& e) {
        spdlog::error("加载关卡失败 {}: {}", levelName, e.what());
        return std::nullopt;
    }
}

}  // namespace Quorzy::Tools::EncryptionTool
