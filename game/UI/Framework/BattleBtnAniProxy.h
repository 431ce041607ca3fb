#pragma once

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class Label;
}  // namespace eng

// The battle buttons' fade-in once the camera has framed the board.
// Prefab settings: btnImages, txtFrees (lists of child paths).
class BattleBtnAniProxy : public eng::Component {
    ENG_COMPONENT("BattleBtnAniProxy")

public:
    static constexpr float FADE_TIME = 0.5f;

    void Load(const nlohmann::json& settings) override;
    void Awake() override;

    void Hide();
    void AniPlay();

    std::vector<eng::Ref<eng::Image>> btnImages;
    std::vector<eng::Ref<eng::Label>> txtFrees;

private:
    std::vector<std::string> m_imagePaths;
    std::vector<std::string> m_labelPaths;
};
