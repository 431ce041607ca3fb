/*
 * Animates one value by turning elapsed time into a fraction of the current loop, easing it and
 * passing the blend to a setter. Startup fixes both end values and, for speed-based tweens, the
 * loop length; Render and Apply then work from these. Differences between value types are settled
 * at compile time.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Tween.h"

namespace eng {

// A tween of one value (float, 3-vector or quaternion) from a start to an end, written through a setter.
template <class T>
class ValueTween final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    // Without a getter the start value is `from`; with one it is read when the tween starts.
    ValueTween(Getter getter, Setter setter, T from, T to, float seconds)
        : m_getter(std::move(getter)), m_setter(std::move(setter)), m_from(from), m_to(to)
    {
        SetDuration(seconds);
    }

    // Euler angles in degrees: every axis turns the short way round.
    bool shortestAngles = false;

protected:
    // The order matters: the end depends on the start just read, and the distance must be measured
    // to the final end.
    void Startup() override
    {
        if (m_getter) {
            m_from = m_getter();
        }
        if (relative) {
            if constexpr (std::is_same_v<T, glm::quat>) {
                m_to = m_from * m_to;
            } else {
                // Overwrites the offset with the absolute end, so this must run once: start 10 and
                // offset 5 give 15, and a second run would give 20.
                m_to = m_from + m_to;
            }
        }
        if constexpr (std::is_same_v<T, glm::vec3>) {
            if (shortestAngles) {
                for (int axis = 0; axis < 3; ++axis) {
                    // From 350 to 10 the difference is -340, which becomes 20, so the end is 370
                    // and the axis turns 20 degrees forward.
                    float diff = std::fmod(m_to[axis] - m_from[axis], 360.0f);
                    if (diff > 180.0f) {
                        diff -= 360.0f;
                    } else if (diff < -180.0f) {
                        diff += 360.0f;
                    }
                    m_to[axis] = m_from[axis] + diff;
                }
            }
        }
        if (speedBased) {
            // A distance of 10 at speed 5 takes 2 seconds; a speed of 0 or less gives 0.
            m_loopDuration = duration > 0.0f ? Distance() / duration : 0.0;
        }
    }

    void Render(double elapsed, unsigned /*epoch*/) override
    {
        // Stays 1 for a zero-length loop, which shows the end value and avoids dividing by zero.
        float t = 1.0f;
        if (m_loopDuration > 0.0) {
            int loop = 0;
            double local = 0.0;
            Locate(elapsed, loop, local);
            t = static_cast<float>(local / m_loopDuration);
            // Loops count from 0, so odd ones run back: a quarter into loop 1 gives 0.75.
            if (loopType == LoopType::Yoyo && loop % 2 == 1) {
                t = 1.0f - t;
            }
        }
        Apply(t);
    }

    void RewindValues() override { Apply(0.0f); }

private:
    void Apply(float t)
    {
        if (!m_setter) {
            return;
        }
        const float s = EaseValue(ease, t);
        // The ends are passed on exactly, without rounding from the blend below.
        if (s == 0.0f) {
            m_setter(m_from);
        } else if (s == 1.0f) {
            m_setter(m_to);
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            m_setter(glm::slerp(m_from, m_to, s));
        } else {
            m_setter(m_from + (m_to - m_from) * s);
        }
    }

    double Distance() const
    {
        if constexpr (std::is_same_v<T, float>) {
            return std::abs(m_to - m_from);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            return glm::length(m_to - m_from);
        } else {
            // A quaternion and its negative are the same rotation, hence abs; min keeps rounding
            // from pushing acos out of range. A dot of 0.7071 gives about 90 degrees.
            const float d = std::min(1.0f, std::abs(glm::dot(m_from, m_to)));
            return glm::degrees(2.0f * std::acos(d));
        }
    }

    Getter m_getter;
    Setter m_setter;
    T m_from;
    T m_to;
};

}  // namespace eng
