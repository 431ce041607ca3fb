/*
 * Fixes the shared row or column layout to the horizontal axis.
 */
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace eng {

// Children left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT("HorizontalLayoutGroup")

public:
    // Axis 0 makes x the main axis.
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

}  // namespace eng
