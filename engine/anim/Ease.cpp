/*
 * Maps linear progress to eased progress with one closed formula per curve. The ends are settled
 * before a curve is chosen, so the formulas see only 0 < t < 1, which keeps their square roots
 * real and hides the small error the elastic curves have at their far end. Nothing is stored
 * between calls.
 */
#include "engine/anim/Ease.h"

#include <cmath>

namespace eng {
namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float BACK_OVERSHOOT = 1.70158f;
// Elastic curves: amplitude and period over a unit duration.
constexpr float ELASTIC_AMPLITUDE = 1.70158f;
constexpr float ELASTIC_PERIOD = 0.3f;

// Phase shift, about 0.3 / 6.283 * asin(0.588) = 0.03, that brings the elastic curves to rest. For
// OutElastic near t = 0 the sine is then -0.588, and 1.70158 * -0.588 + 1 gives 0. An amplitude
// below 1 would make asin yield NaN.
float ElasticShift() { return ELASTIC_PERIOD / TWO_PI * std::asin(1.0f / ELASTIC_AMPLITUDE); }

// Four parabolas that meet at 1. 7.5625 is 2.75 squared, so at t = 1 / 2.75 the first arc gives 1
// and the second 0.25 + 0.75 = 1; changing one constant alone opens a jump.
float OutBounce(float t)
{
    if (t < 1.0f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t)
{
    // Written as a negation so that NaN also ends up here and yields 0.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0f);
    case Ease::InOutQuad:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * t * t;
        }
        t -= 1.0f;
        return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InSine:
        return 1.0f - std::cos(t * PI / 2.0f);
    case Ease::OutSine:
        return std::sin(t * PI / 2.0f);
    case Ease::InOutSine:
        return -0.5f * (std::cos(PI * t) - 1.0f);
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        t -= 1.0f;
        return std::sqrt(1.0f - t * t);
    case Ease::InOutCirc:
        t *= 2.0f;
        if (t < 1.0f) {
            return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
        }
        t -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        t -= 1.0f;
        return t * t * t + 1.0f;
    case Ease::InOutCubic:
        t *= 2.0f;
        if (t < 1.0f) {
            return 0.5f * t * t * t;
        }
        t -= 2.0f;
        return 0.5f * (t * t * t + 2.0f);
    case Ease::OutBack:
        t -= 1.0f;
        return t * t * ((BACK_OVERSHOOT + 1.0f) * t + BACK_OVERSHOOT) + 1.0f;
    case Ease::InBack:
        return t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT);
    case Ease::OutElastic:
        return ELASTIC_AMPLITUDE * std::pow(2.0f, -10.0f * t) *
                   std::sin((t - ElasticShift()) * TWO_PI / ELASTIC_PERIOD) +
               1.0f;
    case Ease::InElastic:
        t -= 1.0f;
        return -(ELASTIC_AMPLITUDE * std::pow(2.0f, 10.0f * t) *
                 std::sin((t - ElasticShift()) * TWO_PI / ELASTIC_PERIOD));
    case Ease::OutBounce:
        return OutBounce(t);
    }
    // Reached only by a value that names no enumerator; it plays as linear.
    return t;
}

}  // namespace eng
