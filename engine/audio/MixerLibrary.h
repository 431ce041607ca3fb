#pragma once

#include <string>

#include <SDL2/SDL_mixer.h>

namespace eng {

// SDL2_mixer, opened rather than linked: with the decoders it brings (fluidsynth, modplug, opus, jack...) it is
// the largest part of the loader's work at a start. Audio asks for it before the first sound; OpenSoon has it
// opened on a thread meanwhile.
struct MixerLibrary {
    // Starts opening it in the background (once).
    static void OpenSoon();
    // The bound library, waiting for the opening under way; nullptr when it cannot be had, with the reason in
    // error.
    static const MixerLibrary* Get(std::string& error);
    // Once Get has answered: what audio calls through.
    static const MixerLibrary& Bound();

    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_MusicDuration) MusicDuration = nullptr;
    decltype(&::Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
    decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
};

}  // namespace eng
