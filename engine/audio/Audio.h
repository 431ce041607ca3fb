#pragma once

#include <string_view>

namespace eng {

// The SDL2_mixer output: 44.1 kHz stereo. Opened on first use. Headless runs mix into SDL's dummy driver, and so
// does a machine without an audio device (reported once), so sounds still "play" and the game goes on.
// Main thread only.
class Audio {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int OUTPUT_CHANNELS = 2;
    static constexpr int CHUNK_SAMPLES = 1024;
    static constexpr int SILENT_CHUNK_SAMPLES = 64;
    // Sounds that can overlap.
    static constexpr int MIXER_CHANNELS = 32;

    // Opens the output once; afterwards answers whether it is open. After a failure it does not retry.
    static bool Init();
    // Has the mixer library loaded on a thread meanwhile, so that Init (the first sound) finds it ready.
    static void OpenSoon();
    static bool IsOpen();
    // The SDL audio driver in use ("pulseaudio", "dummy"...); empty while closed.
    static std::string_view DriverName();
    // Stops everything, drops the clip caches and closes the output.
    static void Shutdown();

    // 0..1 to the mixer's 0..128.
    static int ToMixerVolume(float volume);
    // Output bytes per second of audio, for clip lengths.
    static int BytesPerSecond();
};

}  // namespace eng
