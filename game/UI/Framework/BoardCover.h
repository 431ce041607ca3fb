#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

// Marks interface that lies over the board along the top or the bottom edge of the screen (the battle's top
// bar, its boosters, a banner): the battle camera frames the board in the band the covers leave free. What
// counts is what the element and its children draw; which edge it covers follows from where it is.
class BoardCover : public eng::Component {
    ENG_COMPONENT("BoardCover")

public:
    // Screen pixels taken off the top and off the bottom by the covers that are shown.
    struct Bands {
        float top = 0.0f;
        float bottom = 0.0f;
        int covers = 0;
        bool operator==(const Bands&) const = default;
    };

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The screen rectangle of what it draws: x0, y0, x1, y1 pixels, origin bottom-left; false when it draws
    // nothing.
    bool ScreenRect(glm::vec4& rect) const;

    static Bands CoveredBands(glm::vec2 screen);
};
