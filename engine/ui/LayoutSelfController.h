#pragma once

#include "engine/core/Component.h"

namespace eng {

// A component that sizes its own element from its parent's rectangle. The UI layout pass calls SetLayout
// on each enabled one before the element's children are laid out.
class LayoutSelfController : public Component {
public:
    virtual void SetLayout() = 0;
};

}  // namespace eng
