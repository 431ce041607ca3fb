/*
 * Starts clips and music on the shared mixer and records, in two file-level tables, which source
 * started what. Volume changes, stopping and playing queries consult these records, so a source
 * acts only on sounds still noted as its own. An entry outlives a sound that ends by itself and is
 * overwritten when another source starts there, so it names the last starter, not proof of
 * playback.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/MixerLibrary.h"
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicTrack.h"
#include "engine/res/Resources.h"

namespace eng {

namespace {

// Who started what on each channel and on the one music stream. Plain data, so sources ending at process exit can
// still read it.
std::array<const AudioSource*, Audio::MIXER_CHANNELS> s_channelOwner{};
const AudioSource* s_musicOwner = nullptr;

// The range check comes first because m_playChannel can be -1, which would index outside the
// table.
bool Owns(const AudioSource* source, int channel)
{
    return channel >= 0 && channel < Audio::MIXER_CHANNELS && s_channelOwner[static_cast<std::size_t>(channel)] == source;
}

}  // namespace

ENG_REGISTER_COMPONENT(AudioSource)

AudioSource::~AudioSource() { Halt(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip)
{
    // Only the channel Play used is halted here; one-shots on this source's other channels run on.
    if (Owns(this, m_playChannel)) {
        MixerLibrary::Bound().HaltChannel(m_playChannel);
    }
    if (m_music && s_musicOwner == this) {
        MixerLibrary::Bound().HaltMusic();
        s_musicOwner = nullptr;
    }
    m_clip = std::move(clip);
    m_music.reset();
}

void AudioSource::SetMusic(std::shared_ptr<const MusicTrack> music)
{
    // Has to precede the assignment: it halts the old clip or track and also resets m_music.
    SetClip(nullptr);
    m_music = std::move(music);
}

void AudioSource::SetVolume(float volume)
{
    // NaN needs its own case because its comparisons are false and clamp would pass it through;
    // otherwise 1.7 becomes 1 and -0.2 becomes 0.
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute)
{
    m_mute = mute;
    ApplyVolume();
}

void AudioSource::Play()
{
    if (m_music) {
        spdlog::debug("music: {}", m_music->Name());
        if (!Audio::Init()) {
            return;
        }
        MixerLibrary::Bound().VolumeMusic(MixerVolume());
        if (MixerLibrary::Bound().PlayMusic(m_music->Music(), m_loop ? -1 : 0) != 0) {
            spdlog::warn("Music {} does not start: {}", m_music->Name(), Mix_GetError());
            return;
        }
        // There is a single music stream, so starting here replaces another source's track. Taking
        // ownership also keeps that source's Stop from halting this music.
        s_musicOwner = this;
        return;
    }
    if (!m_clip) {
        return;
    }
    // Halting first makes the channel available again, so a restart can find a place even when all
    // channels were busy.
    if (Owns(this, m_playChannel)) {
        MixerLibrary::Bound().HaltChannel(m_playChannel);
    }
    m_playChannel = StartOnChannel(*m_clip, m_loop ? -1 : 0);
}

int AudioSource::PlayOneShot(const AudioClip& clip) { return StartOnChannel(clip, 0); }

int AudioSource::StartOnChannel(const AudioClip& clip, int loops)
{
    spdlog::debug("sound: {}", clip.Name());
    if (!Audio::Init() || !clip.Chunk()) {
        return -1;
    }
    // The tag -1 searches all channels instead of one group. When none is free the new sound is
    // dropped; no running sound is cut off for it.
    const int channel = MixerLibrary::Bound().GroupAvailable(-1);
    if (channel < 0) {
        spdlog::debug("sound: {} dropped, every channel is busy", clip.Name());
        return -1;
    }
    // The volume goes first so no sample leaves at the channel's previous level.
    MixerLibrary::Bound().Volume(channel, MixerVolume());
    if (MixerLibrary::Bound().PlayChannel(channel, clip.Chunk(), loops) < 0) {
        spdlog::warn("Sound {} does not start: {}", clip.Name(), Mix_GetError());
        return -1;
    }
    // Recorded only once the start succeeded, replacing whatever entry an earlier sound left on
    // this channel.
    s_channelOwner[static_cast<std::size_t>(channel)] = this;
    return channel;
}

void AudioSource::Stop()
{
    if (Audio::IsOpen()) {
        Halt();
    }
}

// Calls the mixer only for recorded entries, so a source that owns none passes through its
// destructor without touching the library.
void AudioSource::Halt()
{
    for (int channel = 0; channel < Audio::MIXER_CHANNELS; ++channel) {
        if (Owns(this, channel)) {
            MixerLibrary::Bound().HaltChannel(channel);
            s_channelOwner[static_cast<std::size_t>(channel)] = nullptr;
        }
    }
    if (s_musicOwner == this) {
        MixerLibrary::Bound().HaltMusic();
        s_musicOwner = nullptr;
    }
}

bool AudioSource::IsPlaying() const
{
    if (!Audio::IsOpen()) {
        return false;
    }
    // The record alone is not enough, since it stays after the track has ended; the mixer has to
    // confirm.
    if (s_musicOwner == this && MixerLibrary::Bound().PlayingMusic() != 0) {
        return true;
    }
    for (int channel = 0; channel < Audio::MIXER_CHANNELS; ++channel) {
        if (Owns(this, channel) && MixerLibrary::Bound().Playing(channel) != 0) {
            return true;
        }
    }
    return false;
}

double AudioSource::Length() const
{
    if (m_music) {
        return m_music->Length();
    }
    return m_clip ? m_clip->Length() : 0.0;
}

// Mute leaves m_volume untouched, so unmuting returns to the level set before or during the mute.
int AudioSource::MixerVolume() const { return m_mute ? 0 : Audio::ToMixerVolume(m_volume); }

void AudioSource::ApplyVolume() const
{
    // While closed the values just stay in the fields; Play and StartOnChannel hand them to the
    // mixer at the next start.
    if (!Audio::IsOpen()) {
        return;
    }
    const int volume = MixerVolume();
    for (int channel = 0; channel < Audio::MIXER_CHANNELS; ++channel) {
        if (Owns(this, channel)) {
            MixerLibrary::Bound().Volume(channel, volume);
        }
    }
    if (s_musicOwner == this) {
        MixerLibrary::Bound().VolumeMusic(volume);
    }
}

// A missing key or a value of the wrong type leaves the current setting as it is.
void AudioSource::Load(const nlohmann::json& settings)
{
    if (!settings.is_object()) {
        return;
    }
    if (const auto volume = settings.find("volume"); volume != settings.end() && volume->is_number()) {
        SetVolume(volume->get<float>());
    }
    if (const auto loop = settings.find("loop"); loop != settings.end() && loop->is_boolean()) {
        m_loop = loop->get<bool>();
    }
    if (const auto mute = settings.find("mute"); mute != settings.end() && mute->is_boolean()) {
        SetMute(mute->get<bool>());
    }
    if (const auto clip = settings.find("clip"); clip != settings.end() && clip->is_string()) {
        if (const auto file = Resources::Resolve(clip->get<std::string>(), ResourceKind::Audio)) {
            SetClip(AudioClip::Load(*file));
        } else {
            spdlog::error("AudioSource: no sound \"{}\"", clip->get<std::string>());
        }
    }
    // Read after "clip", so when both are given and this path resolves, SetMusic drops the clip.
    if (const auto music = settings.find("music"); music != settings.end() && music->is_string()) {
        if (const auto file = Resources::Resolve(music->get<std::string>(), ResourceKind::Audio)) {
            SetMusic(MusicTrack::Load(*file));
        } else {
            spdlog::error("AudioSource: no music \"{}\"", music->get<std::string>());
        }
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::ForgetChannels()
{
    s_channelOwner.fill(nullptr);
    s_musicOwner = nullptr;
}

}  // namespace eng
