#pragma once

#include <cstdint>

namespace eng {

// Easing curves, the shapes every tweening library shares. OutQuad is the default.
enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,
    InBack,
    OutElastic,
    InElastic,
    OutBounce,
};

// The eased progress for t in [0, 1]; exactly 0 at t <= 0 and exactly 1 at t >= 1, so a tween's last
// step lands on its end value. Back and elastic curves overshoot in between.
float EaseValue(Ease ease, float t);

}  // namespace eng
