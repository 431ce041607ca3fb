#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Frame/SingletonMonoBehavior.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

// The music player and the effect player, on two child objects, with their volumes from the settings. The same
// effect does not start twice within playCD seconds of engine time.
class SoundMgr : public SingletonMonoBehavior<SoundMgr> {
    ENG_COMPONENT("SoundMgr")
public:
    static constexpr double playCD = 0.1;

    void Start() override;

    // The music named _name from the sound folder, looping.
    void PlayMusic(std::string_view _name);
    // Seconds of the music player's track; 0 without one.
    double GetMusicLength() const;
    // The effect named _name, once, over any effect still playing; dropped within playCD of its last start.
    void PlaySound(std::string_view _name);

    // The player's volume: 0 when close, else vol.
    void SetMusicVol(float vol, bool close);
    void SetSoundVo(float vol, bool close);

    // Null until the players exist (they are made when the manager starts, or on its first use).
    eng::AudioSource* bgSource() const { return m_bgSource.Get(); }
    eng::AudioSource* soundSource() const { return m_soundSource.Get(); }

private:
    void CreatePlayers();
    eng::AudioSource* MakePlayer(const char* childName, bool loop);

    eng::Ref<eng::AudioSource> m_bgSource;
    eng::Ref<eng::AudioSource> m_soundSource;
    // Effect name -> engine time of its last start.
    std::map<std::string, double, std::less<>> playRecord;
};
