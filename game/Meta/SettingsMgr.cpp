/*
 * Keeps the player's switches in memory and in the local store, and passes each change on to the
 * sound manager or the haptics. The constructor loads the switches, and Init loads them again
 * before settling the language. Vibrations for game events go through the Play methods, which test
 * the switch, while Vibrate itself does not.
 */
#include "Meta/SettingsMgr.h"

#include <algorithm>

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Meta/SoundMgr.h"
#include "engine/platform/Haptics.h"

// The switches are read here already so that the sound manager, which may start before Init, never plays
// at the volume of a switch the player has turned off.
SettingsMgr::SettingsMgr() { ReadSwitches(); }

// The keys are members with initialisers in the class, so they are already set when the
// constructor's body calls this.
void SettingsMgr::ReadSwitches()
{
    m_openSound = LocalSave::GetBool(SOUND_KEY, true);
    m_openMusic = LocalSave::GetBool(MUSIC_KEY, true);
    m_openVibrate = LocalSave::GetBool(VIBRATE_KEY, true);
}

void SettingsMgr::Init()
{
    ReadSwitches();
    // The list must be filled first, since the language is chosen from it.
    languageDic = LanguageMgr::MakeLanguageDic();
    SetCurLang(LanguageMgr::ChooseLanguage(languageDic));
}

void SettingsMgr::SetOpenSound(bool value)
{
    m_openSound = value;
    LocalSave::SetBool(SOUND_KEY, value);
    // The second argument is the mute flag, hence the inverted switch; the volume itself stays the
    // same.
    SoundMgr::Instance().SetSoundVo(soundValue, !value);
}

void SettingsMgr::SetOpenMusic(bool value)
{
    m_openMusic = value;
    LocalSave::SetBool(MUSIC_KEY, value);
    SoundMgr::Instance().SetMusicVol(musicValue, !value);
    Send::SendMsg(SendType::OpenMusicChange);
}

void SettingsMgr::SetOpenVibrate(bool value)
{
    m_openVibrate = value;
    if (value) {
        Vibrate();
    }
    LocalSave::SetBool(VIBRATE_KEY, value);
}

void SettingsMgr::SetCurLang(SystemLanguage value)
{
    curLang = value;
    LanguageMgr::Instance().SetCurLang(value);
    LocalSave::SetInt(CUR_LANGUAGE_KEY, static_cast<std::int32_t>(value));
}

void SettingsMgr::Vibrate() const { eng::Haptics::PlayConstant(amplitude, frequency, duration); }

void SettingsMgr::PlayVibrate() const
{
    if (m_openVibrate) {
        Vibrate();
    }
}

void SettingsMgr::PlayVibrateWaring() const
{
    if (m_openVibrate) {
        eng::Haptics::PlayWarning();
    }
}

std::string SettingsMgr::GetLanguageDesc(SystemLanguage lang) const
{
    if (lang == SystemLanguage::Chinese) {
        lang = SystemLanguage::ChineseSimplified;
    }
    // The list is empty until Init has run, so an earlier call ends at the fallback below.
    const auto found = std::find_if(languageDic.begin(), languageDic.end(),
                                    [lang](const auto& entry) { return entry.first == lang; });
    if (found != languageDic.end()) {
        return found->second;
    }
    return std::string(LanguageMgr::LANGUAGES.front().displayName);
}
