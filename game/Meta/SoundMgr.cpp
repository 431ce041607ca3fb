/*
 * Plays one looping music track and overlapping one-shot effects through two audio sources on
 * child objects. Both sources are built together on first need, from Start or from a play call,
 * and take their volumes from the settings at that moment. A play call resolves the name to a file
 * through LocalAssetMgr, loads it and hands the result to its source; a name that yields no file
 * or no audio is dropped silently.
 */
#include "Meta/SoundMgr.h"

#include "Data/LocalAssetMgr.h"
#include "Meta/SettingsMgr.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicTrack.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

ENG_REGISTER_COMPONENT(SoundMgr)

void SoundMgr::Start()
{
    if (IsDuplicate()) {
        return;
    }
    CreatePlayers();
}

void SoundMgr::CreatePlayers()
{
    // A play call can come before Start, so both paths lead here; the guard keeps the later one
    // from adding a second pair of children.
    if (m_bgSource && m_soundSource) {
        return;
    }
    m_bgSource = MakePlayer("musicBg", true);
    m_soundSource = MakePlayer("soundGo", false);
    const SettingsMgr& settings = SettingsMgr::Instance();
    SetMusicVol(settings.musicValue, !settings.OpenMusic());
    SetSoundVo(settings.soundValue, !settings.OpenSound());
}

eng::AudioSource* SoundMgr::MakePlayer(const char* childName, bool loop)
{
    eng::GameObject* child = eng::GameObject::Create(childName, &transform());
    auto* source = child->AddComponent<eng::AudioSource>();
    source->SetLoop(loop);
    return source;
}

void SoundMgr::PlayMusic(std::string_view _name)
{
    CreatePlayers();
    const auto file = LocalAssetMgr::Instance().Load_Music(std::string(_name));
    if (!file) {
        return;
    }
    if (auto track = eng::MusicTrack::Load(*file)) {
        m_bgSource->SetMusic(std::move(track));
        m_bgSource->Play();
    }
}

double SoundMgr::GetMusicLength() const { return m_bgSource ? m_bgSource->Length() : 0.0; }

void SoundMgr::PlaySound(std::string_view _name)
{
    const double now = eng::Time::time();
    // The start is recorded before the file is looked up, so a missing effect also waits out
    // playCD. A call at 5.00 plays, one at 5.05 is dropped without moving the record, and one at
    // 5.12 plays.
    if (const auto found = playRecord.find(_name); found != playRecord.end()) {
        if (now - found->second < playCD) {
            return;
        }
        found->second = now;
    } else {
        playRecord.emplace(std::string(_name), now);
    }
    CreatePlayers();
    const auto file = LocalAssetMgr::Instance().Load_Music(std::string(_name));
    if (!file) {
        return;
    }
    if (const auto clip = eng::AudioClip::Load(*file)) {
        m_soundSource->PlayOneShot(*clip);
    }
}

void SoundMgr::SetMusicVol(float vol, bool close)
{
    if (m_bgSource) {
        m_bgSource->SetVolume(close ? 0.0f : vol);
    }
}

void SoundMgr::SetSoundVo(float vol, bool close)
{
    if (m_soundSource) {
        m_soundSource->SetVolume(close ? 0.0f : vol);
    }
}
