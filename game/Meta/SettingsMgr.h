#pragma once

#include <string>
#include <string_view>

#include "Frame/Singleton.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SystemLanguage.h"

// The player's switches for sound effects, music and vibration, the two vibrations of the game, and the interface
// languages with their display names. Every switch is stored the moment it changes.
class SettingsMgr : public Singleton<SettingsMgr> {
public:
    static constexpr std::string_view CUR_LANGUAGE_KEY = "CurLanguage";

    const std::string SOUND_KEY = "OpenSound";
    const std::string MUSIC_KEY = "OpenMusic";
    const std::string VIBRATE_KEY = "OpenVibrate";

    // Volumes of the players while their switch is on.
    const float musicValue = 0.5f;
    const float soundValue = 0.8f;

    // The light vibration.
    const float amplitude = 0.15f;
    const float frequency = 0.5f;
    const float duration = 0.01f;

    // Reads the switches (on when never stored), fills languageDic, then chooses the language and writes CurLang.
    void Init();
    void Clear() {}

    bool OpenSound() const { return m_openSound; }
    // Stored, and the effect player's volume follows at once.
    void SetOpenSound(bool value);
    bool OpenMusic() const { return m_openMusic; }
    // Stored, the music player's volume follows, and OpenMusicChange is sent.
    void SetOpenMusic(bool value);
    bool OpenVibrate() const { return m_openVibrate; }
    // Turning it on plays one light vibration as feedback.
    void SetOpenVibrate(bool value);

    static SystemLanguage CurLang() { return curLang; }
    // Hands the language to LanguageMgr (which stores it and sends LangChange) and stores it once more.
    static void SetCurLang(SystemLanguage value);

    // The light vibration, whatever the switch says.
    void Vibrate() const;
    // On every gecko move: the light vibration when vibration is on.
    void PlayVibrate() const;
    // When a gecko strikes another: the warning pattern when vibration is on.
    void PlayVibrateWaring() const;

    // The display name of lang; generic Chinese names Simplified Chinese, a language not in the list names English.
    std::string GetLanguageDesc(SystemLanguage lang) const;
    const LanguageDic& GetLanguageDic() const { return languageDic; }

    bool IsIPhone() const { return false; }
    bool IsIPad() const { return false; }

private:
    friend class Singleton<SettingsMgr>;
    SettingsMgr();

    void ReadSwitches();

    static inline SystemLanguage curLang = SystemLanguage::English;

    bool m_openSound = true;
    bool m_openMusic = true;
    bool m_openVibrate = true;
    LanguageDic languageDic;
};
