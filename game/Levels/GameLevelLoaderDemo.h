#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"

namespace Quorzy::Tools::EncryptionTool {

// Developer component: opens one encrypted level when its object starts and logs the JSON.
// Not part of any shipped scene.
class GameLevelLoaderDemo : public eng::Component {
    ENG_COMPONENT("GameLevelLoaderDemo")
public:
    std::string levelName = "Levels/Level1";
    std::string password;

    void Load(const nlohmann::json& settings) override;
    void Start() override;
};

}  // namespace Quorzy::Tools::EncryptionTool
