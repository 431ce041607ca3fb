#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

// How a layout group treats this element: left out (ignoreLayout) or sized by a preferred size
// (negative: none, the element's own size counts). Prefab settings: ignoreLayout, preferredWidth,
// preferredHeight.
class LayoutElement : public Component {
    ENG_COMPONENT("LayoutElement")

public:
    void Load(const nlohmann::json& settings) override;

    bool ignoreLayout = false;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
};

}  // namespace eng
