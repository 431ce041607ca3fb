#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/LayoutSelfController.h"

namespace eng {

// Gives its element a fixed aspect (width / height):
//   WidthControlsHeight / HeightControlsWidth: the other side follows the one set;
//   FitInParent: as large as fits inside the parent, centred;
//   EnvelopeParent: as small as covers the parent, centred (a full-screen picture on any screen shape,
//     cut at the sides or the top and bottom instead of stretched).
// Prefab settings: aspectMode (None, WidthControlsHeight, HeightControlsWidth, FitInParent,
// EnvelopeParent), aspectRatio.
class AspectRatioFitter : public LayoutSelfController {
    ENG_COMPONENT("AspectRatioFitter")

public:
    enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };

    void Load(const nlohmann::json& settings) override;
    void SetLayout() override;

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.0f;
};

}  // namespace eng
