/*
 * Opens SDL2_mixer at run time and fills a table of function pointers that the audio code calls
 * through. The background opening and the binding share one library handle. Binding happens once,
 * at the first Get or Bound, and its outcome is kept for the rest of the process. Get reports a
 * failure with its reason, while Bound hands out the table unchecked, so Get must have succeeded
 * before anything is called through it.
 */
#include "engine/audio/MixerLibrary.h"

#include <mutex>

#include "engine/platform/LateLibrary.h"

namespace eng {

namespace {

LateLibrary& MixerHandle()
{
    static LateLibrary library("libSDL2_mixer-2.0.so.0");
    return library;
}

struct LoadedMixer {
    MixerLibrary api;
    bool ok = false;
    std::string error;
};

LoadedMixer BindMixer()
{
    LoadedMixer loaded;
    LateLibrary& lib = MixerHandle();
    if (!lib.Handle()) {
        loaded.error = lib.Error();
        return loaded;
    }
    MixerLibrary& m = loaded.api;
    std::string& e = loaded.error;
    // The chain stops at the first symbol that fails to bind: ok stays false, and the pointers
    // after it stay null.
    loaded.ok = lib.Bind("Mix_Init", m.Init, e) && lib.Bind("Mix_Quit", m.Quit, e) &&
                lib.Bind("Mix_OpenAudio", m.OpenAudio, e) && lib.Bind("Mix_CloseAudio", m.CloseAudio, e) &&
                lib.Bind("Mix_QuerySpec", m.QuerySpec, e) && lib.Bind("Mix_AllocateChannels", m.AllocateChannels, e) &&
                lib.Bind("Mix_LoadWAV", m.LoadWAV, e) && lib.Bind("Mix_FreeChunk", m.FreeChunk, e) &&
                lib.Bind("Mix_LoadMUS", m.LoadMUS, e) && lib.Bind("Mix_FreeMusic", m.FreeMusic, e) &&
                lib.Bind("Mix_MusicDuration", m.MusicDuration, e) &&
                lib.Bind("Mix_GroupAvailable", m.GroupAvailable, e) &&
                lib.Bind("Mix_PlayChannel", m.PlayChannel, e) && lib.Bind("Mix_HaltChannel", m.HaltChannel, e) &&
                lib.Bind("Mix_Playing", m.Playing, e) && lib.Bind("Mix_Volume", m.Volume, e) &&
                lib.Bind("Mix_PlayMusic", m.PlayMusic, e) && lib.Bind("Mix_HaltMusic", m.HaltMusic, e) &&
                lib.Bind("Mix_PlayingMusic", m.PlayingMusic, e) && lib.Bind("Mix_VolumeMusic", m.VolumeMusic, e);
    return loaded;
}

const LoadedMixer& BoundMixer()
{
    static std::once_flag once;
    static LoadedMixer loaded;
    // Threads arriving during the first call wait here until the binding is complete.
    std::call_once(once, [] { loaded = BindMixer(); });
    return loaded;
}

}  // namespace

void MixerLibrary::OpenSoon() { MixerHandle().OpenSoon(); }

const MixerLibrary* MixerLibrary::Get(std::string& error)
{
    const LoadedMixer& loaded = BoundMixer();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

const MixerLibrary& MixerLibrary::Bound() { return BoundMixer().api; }

}  // namespace eng
