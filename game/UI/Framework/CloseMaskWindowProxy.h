#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

// Lets authored animation events reach the transition mask.
class CloseMaskWindowProxy : public eng::Component {
    ENG_COMPONENT("CloseMaskWindowProxy")

public:
    void OnMask();
    void CloseMaskWindow();
};
