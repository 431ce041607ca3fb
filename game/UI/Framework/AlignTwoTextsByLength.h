#pragma once

#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Label;
}

// Centres two labels as one line, measuring them in character units (wide CJK characters count two).
// Prefab settings: text1, text2 (child paths), unitPixelWidth, baseSpacingUnits, extraClosePixels.
class AlignTwoTextsByLength : public eng::Component {
    ENG_COMPONENT("AlignTwoTextsByLength")

public:
    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnEnable() override;

    void RefreshAlignment();
    static int GetCharacterUnits(std::string_view text);

    void SetTexts(eng::Label* first, eng::Label* second);

    float unitPixelWidth = 8.0f;
    int baseSpacingUnits = 1;
    float extraClosePixels = 2.0f;

private:
    eng::Ref<eng::Label> text1;
    eng::Ref<eng::Label> text2;
    std::string m_text1Path;
    std::string m_text2Path;
};
