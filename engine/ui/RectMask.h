#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

// Clips the element and everything below it to the element's rectangle (its screen bounds, through the
// renderer's clip rectangles); pointer events outside it do not reach what it clips. No settings.
class RectMask : public Component {
    ENG_COMPONENT("RectMask")
};

}  // namespace eng
