/*
 * Turns vibration requests into SDL rumble on one device, opened lazily and kept open. A request
 * probes for a device, rumbles if there is one, and is recorded whether or not it was felt.
 * Patterns start their first pulse at once and queue the others, which Update plays as they fall
 * due, so it has to be called regularly. Losing the device, or SDL shutting down, drops the queue
 * and clears the probed flag, so the next probe searches again.
 */
#include "engine/platform/Haptics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/platform/Platform.h"

namespace eng {

namespace {

// Two short, sharp buzzes: felt as an alarm, unlike the soft tick of a move.
constexpr std::array<HapticPulse, 2> WARNING{{{0.0f, 0.08f, 1.0f}, {0.16f, 0.08f, 1.0f}}};
// HapticPulse carries no frequency, so all pulses of the warning share this one.
constexpr float WARNING_FREQUENCY = 0.8f;

struct HapticCloser {
    void operator()(SDL_Haptic* h) const { SDL_HapticClose(h); }
};
struct PadCloser {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

struct HapticsPending {
    // Absolute, on the Platform::RealTime clock.
    double at;
    HapticPulse pulse;
};

struct HapticsState {
    bool useDevices = true;
    // Set even when the search finds nothing, so that requests without a device don't scan the
    // hardware each time.
    bool probed = false;
    bool subsystems = false;
    std::unique_ptr<SDL_Haptic, HapticCloser> haptic;
    std::unique_ptr<SDL_GameController, PadCloser> pad;
    std::deque<HapticEvent> recorded;
    std::vector<HapticsPending> pending;

    ~HapticsState()
    {
        // Process exit: SDL may already be gone, hand nothing back to it.
        static_cast<void>(haptic.release());
        static_cast<void>(pad.release());
    }

    bool HasDevice() const { return haptic || pad; }
};

HapticsState& SharedHaptics()
{
    static HapticsState state;
    return state;
}

// SDL_Quit (the platform shutting down) closes every device behind our back.
void NoticeLostSubsystems()
{
    HapticsState& s = SharedHaptics();
    // The handles died with the subsystem, so they are released rather than closed; closing them
    // would touch freed SDL objects.
    if (s.subsystems && SDL_WasInit(SDL_INIT_HAPTIC) == 0) {
        static_cast<void>(s.haptic.release());
        static_cast<void>(s.pad.release());
        s.subsystems = false;
        s.probed = false;
        s.pending.clear();
    }
}

void Probe()
{
    HapticsState& s = SharedHaptics();
    NoticeLostSubsystems();
    if (s.probed) {
        return;
    }
    s.probed = true;
    if (!s.useDevices || Platform::IsHeadless()) {
        return;
    }
    // The subsystems stay up when just the device is lost. SDL counts each init, so a second one
    // here would not be matched by the single quit in Shutdown.
    if (!s.subsystems) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
            spdlog::info("No haptics: {}", SDL_GetError());
            return;
        }
        s.subsystems = true;
    }
    // The first haptic device that can rumble wins, and controllers are tried only when there is
    // none. A candidate that fails is closed as its pointer leaves scope.
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        std::unique_ptr<SDL_Haptic, HapticCloser> haptic(SDL_HapticOpen(i));
        if (haptic && SDL_HapticRumbleSupported(haptic.get()) == SDL_TRUE && SDL_HapticRumbleInit(haptic.get()) == 0) {
            const char* name = SDL_HapticName(i);
            spdlog::info("Haptics: {}", name ? name : "device");
            s.haptic = std::move(haptic);
            return;
        }
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) != SDL_TRUE) {
            continue;
        }
        std::unique_ptr<SDL_GameController, PadCloser> pad(SDL_GameControllerOpen(i));
        if (pad && SDL_GameControllerHasRumble(pad.get()) == SDL_TRUE) {
            const char* name = SDL_GameControllerName(pad.get());
            spdlog::info("Haptics: controller {}", name ? name : "");
            s.pad = std::move(pad);
            return;
        }
    }
}

// share says how far the frequency leans to this motor, and from 0.5 up the motor runs at full
// amplitude. Frequency 0.8 at amplitude 1 gives the low motor a share of 0.2, so strength 0.4 or
// 26214, and the high motor 65535. At 0.5 both run in full.
Uint16 MotorStrength(float amplitude, float share)
{
    const float strength = std::clamp(amplitude * std::min(1.0f, 2.0f * share), 0.0f, 1.0f);
    return static_cast<Uint16>(std::lround(strength * 0xFFFF));
}

// True when a device took it.
bool Rumble(float amplitude, float frequency, float seconds)
{
    HapticsState& s = SharedHaptics();
    if (!s.HasDevice()) {
        return false;
    }
    // Very short or negative times still give 1 ms: 0.0002 s would round to 0.
    const auto ms = static_cast<Uint32>(std::max(1L, std::lround(seconds * 1000.0f)));
    // NaN is replaced first because clamp would let it through.
    const float a = std::clamp(std::isnan(amplitude) ? 0.0f : amplitude, 0.0f, 1.0f);
    const float f = std::clamp(std::isnan(frequency) ? 0.5f : frequency, 0.0f, 1.0f);
    const bool ok = s.haptic ? SDL_HapticRumblePlay(s.haptic.get(), a, ms) == 0
                             : SDL_GameControllerRumble(s.pad.get(), MotorStrength(a, 1.0f - f), MotorStrength(a, f), ms) == 0;
    if (!ok) {
        // Unplugged, most likely; look again on the next request.
        spdlog::warn("Haptic device lost: {}", SDL_GetError());
        s.haptic.reset();
        s.pad.reset();
        s.pending.clear();
        s.probed = false;
    }
    return ok;
}

// Keeps the values as they were asked for, before Rumble clamps them, and drops the oldest event
// once there are more than MAX_RECORDED.
void Record(HapticEvent event)
{
    HapticsState& s = SharedHaptics();
    spdlog::debug("haptic: {} amplitude {:.2f} frequency {:.2f} for {:.2f} s{}", Haptics::KindName(event.kind),
                  event.amplitude, event.frequency, event.seconds, event.delivered ? "" : " (no device)");
    s.recorded.push_back(event);
    while (s.recorded.size() > Haptics::MAX_RECORDED) {
        s.recorded.pop_front();
    }
}

}  // namespace

void Haptics::PlayConstant(float amplitude, float frequency, float seconds)
{
    // Rumble doesn't search for a device itself, so the probe has to come first.
    Probe();
    const bool delivered = Rumble(amplitude, frequency, seconds);
    Record({HapticEvent::Kind::Constant, amplitude, frequency, seconds, delivered});
}

void Haptics::Vibrate(float seconds) { PlayConstant(1.0f, 0.5f, seconds); }

void Haptics::PlayWarning()
{
    Probe();
    const HapticPulse& first = WARNING.front();
    const bool delivered = Rumble(first.amplitude, WARNING_FREQUENCY, first.seconds);
    // Without a device the later pulses are not queued, so none of them can buzz alone if one
    // turns up in the meantime.
    if (delivered) {
        const double now = Platform::RealTime();
        for (std::size_t i = 1; i < WARNING.size(); ++i) {
            // The second pulse falls due 0.16 s from now.
            SharedHaptics().pending.push_back({now + WARNING[i].start, WARNING[i]});
        }
    }
    // The whole pattern is recorded as one event with its strongest pulse and full length, here
    // 1.0 and 0.16 + 0.08 = 0.24 s.
    float peak = 0.0f;
    float span = 0.0f;
    for (const HapticPulse& pulse : WARNING) {
        peak = std::max(peak, pulse.amplitude);
        span = std::max(span, pulse.start + pulse.seconds);
    }
    Record({HapticEvent::Kind::Warning, peak, WARNING_FREQUENCY, span, delivered});
}

std::span<const HapticPulse> Haptics::WarningPattern() { return WARNING; }

void Haptics::Update()
{
    HapticsState& s = SharedHaptics();
    NoticeLostSubsystems();
    if (s.pending.empty()) {
        return;
    }
    const double now = Platform::RealTime();
    // Rumble may clear the queue (a lost device), so due pulses are taken one at a time.
    for (std::size_t i = 0; i < s.pending.size();) {
        if (s.pending[i].at > now) {
            ++i;
            continue;
        }
        const HapticPulse pulse = s.pending[i].pulse;
        // Removed before it is played, so a lost device can't leave it behind. The index stays put
        // because the next pulse has moved into this place.
        s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(i));
        Rumble(pulse.amplitude, WARNING_FREQUENCY, pulse.seconds);
    }
}

void Haptics::SetUseDevices(bool use)
{
    HapticsState& s = SharedHaptics();
    // A real change closes the device and forgets the probe, so the new setting takes effect on
    // the next request; setting the same value leaves a running buzz alone.
    if (s.useDevices != use) {
        s.useDevices = use;
        Shutdown();
    }
}

bool Haptics::HasDevice()
{
    Probe();
    return SharedHaptics().HasDevice();
}

const std::deque<HapticEvent>& Haptics::Recorded() { return SharedHaptics().recorded; }

void Haptics::ClearRecorded() { SharedHaptics().recorded.clear(); }

void Haptics::Shutdown()
{
    HapticsState& s = SharedHaptics();
    // Comes first so that the resets below don't close handles SDL has already freed. The devices
    // are then closed before their subsystems quit.
    NoticeLostSubsystems();
    s.haptic.reset();
    s.pad.reset();
    s.pending.clear();
    if (s.subsystems) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
        s.subsystems = false;
    }
    s.probed = false;
}

std::string_view Haptics::KindName(HapticEvent::Kind kind)
{
    return kind == HapticEvent::Kind::Warning ? "warning" : "constant";
}

}  // namespace eng
