/*
 * When its object starts, decrypts the configured level and logs the resulting JSON or the
 * failure; settings that are absent keep their defaults.
 */
#include "Levels/GameLevelLoaderDemo.h"

#include <exception>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "Levels/JsonLevelLoader.h"

namespace Quorzy::Tools::EncryptionTool {

ENG_REGISTER_COMPONENT(GameLevelLoaderDemo)

void GameLevelLoaderDemo::Load(const nlohmann::json& settings)
{
    levelName = settings.value("levelName", levelName);
    password = settings.value("password", password);
}

void GameLevelLoaderDemo::Start()
{
    // Failure arrives in two ways, as an empty result or as an exception, and both end in an error
    // line instead of leaving Start.
    try {
        const auto json = JsonLevelLoader::LoadEncryptedLevel(levelName, password);
        if (!json) {
            // The loader has logged why; nothing was decrypted, so no success line.
            spdlog::error("❌ 解密失败: {}", levelName);
            return;
        }
        spdlog::info("✅ 解密成功: \n{}", *json);
    } catch (const std::exception& e) {
        spdlog::error("❌ 解密失败: {}", e.what());
    }
}

}  // namespace Quorzy::Tools::EncryptionTool
