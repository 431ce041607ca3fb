#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

class AudioClip;
class MusicTrack;

// Plays a clip on a mixer channel, or a music track, with its own volume. Volume and mute reach what is already
// playing at once. Prefab settings: "volume" (0..1), "loop", "mute", and "clip" or "music" (a resource path).
class AudioSource : public Component {
    ENG_COMPONENT("AudioSource")
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return m_clip; }
    // Stops what Play started; a source holds a clip or a music track, not both.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const MusicTrack>& Music() const { return m_music; }
    void SetMusic(std::shared_ptr<const MusicTrack> music);

    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Mute() const { return m_mute; }
    void SetMute(bool mute);

    // The clip or music from the start, in place of what Play started before.
    void Play();
    // The clip once, beside whatever this source plays. The channel it plays on, or -1.
    int PlayOneShot(const AudioClip& clip);
    // Everything this source started.
    void Stop();
    bool IsPlaying() const;
    // Seconds of the clip or music; 0 without one.
    double Length() const;

    void Load(const nlohmann::json& settings) override;
    void OnDisable() override;

    // The mixer was (re)opened or closed: no channel belongs to any source any more.
    static void ForgetChannels();

private:
    int StartOnChannel(const AudioClip& clip, int loops);
    int MixerVolume() const;
    void ApplyVolume() const;
    void Halt();

    std::shared_ptr<const AudioClip> m_clip;
    std::shared_ptr<const MusicTrack> m_music;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_mute = false;
    int m_playChannel = -1;  // the channel Play used
};

}  // namespace eng
