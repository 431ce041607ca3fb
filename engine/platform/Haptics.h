#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string_view>

namespace eng {

// One buzz of a pattern: when it starts (seconds after the pattern starts), how long, how strong (0..1).
struct HapticPulse {
    float start;
    float seconds;
    float amplitude;
};

// A vibration that was asked for, and whether a device rumbled for it.
struct HapticEvent {
    enum class Kind { Constant, Warning };
    Kind kind;
    float amplitude;
    float frequency;
    float seconds;
    bool delivered;
};

// Vibration through SDL haptics (a phone's vibrator, a force-feedback device) or a game controller's rumble
// motors. Without a device every request is still recorded and logged, so a headless run shows it.
// Main thread only.
class Haptics {
public:
    // amplitude and frequency 0..1; frequency picks between the slow and the fast motor of a controller.
    static void PlayConstant(float amplitude, float frequency, float seconds);
    // Full strength for seconds.
    static void Vibrate(float seconds);
    // The alarm pattern (two sharp buzzes); its later pulses are played by Update.
    static void PlayWarning();
    static std::span<const HapticPulse> WarningPattern();
    // Once per frame: starts the pattern pulses that are due.
    static void Update();

    // Devices are looked for on first use unless this is off; headless runs never look.
    static void SetUseDevices(bool use);
    static bool HasDevice();

    // The latest requests, oldest first (at most MAX_RECORDED).
    static constexpr std::size_t MAX_RECORDED = 256;
    static const std::deque<HapticEvent>& Recorded();
    static void ClearRecorded();

    // Closes the device; the next request looks again.
    static void Shutdown();

    static std::string_view KindName(HapticEvent::Kind kind);
};

}  // namespace eng
