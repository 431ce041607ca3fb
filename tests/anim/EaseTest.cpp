/*
 * Pins the easing curves to known values: first the ends, which have to be exact, then points
 * along each curve. Both tests call EaseValue directly, so no world or clock is needed.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/Ease.h"

namespace {

using eng::Ease;
using eng::EaseValue;

// Written out by hand, so a curve added to the enum is only checked at its ends once it is listed
// here too.
constexpr Ease ALL[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,  Ease::InSine,
                        Ease::OutSine,   Ease::InOutSine, Ease::InCirc,     Ease::OutCirc,    Ease::InOutCirc,
                        Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic, Ease::OutBack,    Ease::InBack,
                        Ease::OutElastic, Ease::InElastic, Ease::OutBounce};

TEST(Ease, EveryCurveStartsAtZeroAndEndsExactlyAtOne)
{
    for (const Ease ease : ALL) {
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << static_cast<int>(ease);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << static_cast<int>(ease);
        // Input outside 0 to 1 gives the end values, even for curves that overshoot in between.
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << static_cast<int>(ease);
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << static_cast<int>(ease);
    }
}

TEST(Ease, CurvesHaveTheirUsualShapes)
{
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // InOutCirc at 0.3, for example, is (1 - sqrt(1 - 0.6 * 0.6)) / 2 = (1 - 0.8) / 2 = 0.1. The
    // elastic pair is not mirrored: 1 - OutElastic(0.1) is -0.8461398, while InElastic(0.9) is
    // 0.3461398, so one can't be derived from the other.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.3f, 0.1f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
        {Ease::InBack, 0.5f, -0.0876975f},  // pulls back below the start
        {Ease::OutElastic, 0.1f, 1.8461398f},
        {Ease::OutElastic, 0.5f, 0.9783663f},
        {Ease::InElastic, 0.9f, 0.3461398f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.9f, 0.988125f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 2e-6f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

}  // namespace
