#pragma once

#include <cstdint>
#include <optional>

namespace eng {

// Frame time, advanced once per frame by the frame loop.
class Time {
public:
    static float deltaTime() { return s_delta; }  // scaled
    static float unscaledDeltaTime() { return s_unscaledDelta; }
    static double time() { return s_time; }  // scaled seconds since start
    static double unscaledTime() { return s_unscaledTime; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0.0f ? 0.0f : scale; }
    static std::uint64_t frameCount() { return s_frameCount; }

    // Frames per second the loop aims at; 0 or less: as fast as possible.
    static int targetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }

    // With a fixed step every frame advances exactly that much (headless runs, tests).
    static const std::optional<double>& fixedStep() { return s_fixedStep; }
    static void SetFixedStep(std::optional<double> step) { s_fixedStep = step; }

    // Long stalls (a debugger, a slow load) do not turn into one huge step.
    static constexpr double MAX_DELTA = 1.0 / 3.0;

    // Called by the frame loop with the real seconds since the last frame.
    static void Advance(double realSeconds);
    static void Reset();

private:
    static inline float s_delta = 0.0f;
    static inline float s_unscaledDelta = 0.0f;
    static inline double s_time = 0.0;
    static inline double s_unscaledTime = 0.0;
    static inline float s_timeScale = 1.0f;
    static inline std::uint64_t s_frameCount = 0;
    static inline int s_targetFrameRate = -1;
    static inline std::optional<double> s_fixedStep;
};

}  // namespace eng
