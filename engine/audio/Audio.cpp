#include "engine/audio/Audio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <SDL2/SDL.h>
#include "engine/audio/MixerLibrary.h"
#include <spdlog/spdlog.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MusicTrack.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

enum class OutputState { Untried, Open, Failed };

// 16-bit samples, what MIX_DEFAULT_FORMAT asks for.
constexpr int DEFAULT_BYTES_PER_SECOND = Audio::FREQUENCY * Audio::OUTPUT_CHANNELS * 2;

// Plain data: components ending at process exit may still ask after it.
struct AudioState {
    OutputState state = OutputState::Untried;
    bool noDevice = false;  // the real device failed once: later openings go straight to the dummy driver
    std::array<char, 32> driver{};
    int bytesPerSecond = DEFAULT_BYTES_PER_SECOND;
};

AudioState& SharedAudio()
{
    static AudioState state;
    return state;
}

// SDL_Quit (the platform shutting down) takes the audio subsystem with it; the mixer must then forget its device.
void NoticeLostSubsystem()
{
    AudioState& s = SharedAudio();
    if (s.state == OutputState::Open && SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        MixerLibrary::Bound().CloseAudio();
        s.state = OutputState::Untried;
        s.driver.fill('\0');
    }
}

bool OpenOn(const char* forcedDriver, std::string& error)
{
    if (forcedDriver) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The silent driver sleeps a buffer at a time, and closing waits for that and two more: short buffers close at
    // once.
    const bool silent = forcedDriver && SDL_strcmp(forcedDriver, "dummy") == 0;
    if (MixerLibrary::Bound().OpenAudio(Audio::FREQUENCY, MIX_DEFAULT_FORMAT, Audio::OUTPUT_CHANNELS,
                      silent ? Audio::SILENT_CHUNK_SAMPLES : Audio::CHUNK_SAMPLES) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

bool Audio::Init()
{
    NoticeLostSubsystem();
    AudioState& s = SharedAudio();
    if (s.state != OutputState::Untried) {
        return s.state == OutputState::Open;
    }
    std::string error;
    if (!MixerLibrary::Get(error)) {
        spdlog::error("Audio unavailable: {}", error);
        s.state = OutputState::Failed;
        return false;
    }
    const bool silent = Platform::IsHeadless() || s.noDevice;
    bool open = OpenOn(silent ? "dummy" : nullptr, error);
    if (!open && !silent) {
        spdlog::warn("No audio device ({}); sounds play silently", error);
        s.noDevice = true;
        open = OpenOn("dummy", error);
    }
    if (!open) {
        spdlog::error("Audio unavailable: {}", error);
        s.state = OutputState::Failed;
        return false;
    }
    // Ogg for the music; the wave decoder is built in.
    MixerLibrary::Bound().Init(MIX_INIT_OGG);
    MixerLibrary::Bound().AllocateChannels(MIXER_CHANNELS);
    int frequency = FREQUENCY;
    Uint16 format = MIX_DEFAULT_FORMAT;
    int channels = OUTPUT_CHANNELS;
    if (MixerLibrary::Bound().QuerySpec(&frequency, &format, &channels) != 0) {
        s.bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    }
    s.driver.fill('\0');
    if (const char* driver = SDL_GetCurrentAudioDriver()) {
        SDL_strlcpy(s.driver.data(), driver, s.driver.size());
    }
    s.state = OutputState::Open;
    AudioSource::ForgetChannels();
    spdlog::info("Audio {} Hz, {} channels, driver {}", frequency, channels, DriverName());
    return true;
}

void Audio::OpenSoon() { MixerLibrary::OpenSoon(); }

bool Audio::IsOpen()
{
    NoticeLostSubsystem();
    return SharedAudio().state == OutputState::Open;
}

std::string_view Audio::DriverName() { return SharedAudio().driver.data(); }

void Audio::Shutdown()
{
    AudioState& s = SharedAudio();
    if (IsOpen()) {
        MixerLibrary::Bound().HaltChannel(-1);
        MixerLibrary::Bound().HaltMusic();
    }
    AudioSource::ForgetChannels();
    AudioClip::ClearCache();
    MusicTrack::ClearCache();
    if (s.state == OutputState::Open) {
        MixerLibrary::Bound().CloseAudio();
        MixerLibrary::Bound().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.state = OutputState::Untried;
    s.driver.fill('\0');
}

int Audio::ToMixerVolume(float volume)
{
    const float clamped = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME));
}

int Audio::BytesPerSecond() { return SharedAudio().bytesPerSecond; }

}  // namespace eng
