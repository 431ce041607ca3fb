/*
 * Defines a layout component whose behaviour comes from its base class, which its constructor
 * passes the axis index 1.
 */
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace eng {

// Children top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENG_COMPONENT("VerticalLayoutGroup")

public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

}  // namespace eng
