/*
 * Moves the static frame clock on by one step per call, in scaled and unscaled seconds.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace eng {

void Time::Advance(double realSeconds)
{
    // A fixed step replaces the measured time and is not clamped; otherwise a stall of 2 s counts
    // as 1/3 s, and a negative time as 0.
    double step = s_fixedStep ? *s_fixedStep : std::clamp(realSeconds, 0.0, MAX_DELTA);
    s_unscaledDelta = static_cast<float>(step);
    s_delta = static_cast<float>(step * s_timeScale);
    s_unscaledTime += step;
    s_time += step * s_timeScale;
    ++s_frameCount;
}

// The fixed step and the target frame rate are kept.
void Time::Reset()
{
    s_delta = s_unscaledDelta = 0.0f;
    s_time = s_unscaledTime = 0.0;
    s_timeScale = 1.0f;
    s_frameCount = 0;
}

}  // namespace eng
