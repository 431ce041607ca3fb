#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Frame/Singleton.h"
#include "Meta/SystemLanguage.h"

// The interface languages and their display names, in the order of the language window's buttons.
using LanguageDic = std::vector<std::pair<SystemLanguage, std::string>>;

// The current interface language, read by every localised text lookup; each change is announced with LangChange.
class LanguageMgr : public Singleton<LanguageMgr> {
public:
    static constexpr std::string_view CUR_LANGUAGE_KEY = "CurLanguage";

    struct Language {
        SystemLanguage number;
        std::string_view displayName;
    };
    static constexpr std::array<Language, 15> LANGUAGES{{
        {SystemLanguage::English, "English"},
        {SystemLanguage::ChineseSimplified, "简体中文"},
        {SystemLanguage::ChineseTraditional, "繁體中文"},
        {SystemLanguage::German, "Deutsch"},
        {SystemLanguage::Spanish, "Español"},
        {SystemLanguage::French, "français"},
        {SystemLanguage::Indonesian, "Bahasa Indonesia"},
        {SystemLanguage::Italian, "Italiano"},
        {SystemLanguage::Japanese, "日本語"},
        {SystemLanguage::Korean, "한국인"},
        {SystemLanguage::Portuguese, "português"},
        {SystemLanguage::Russian, "русский"},
        {SystemLanguage::Thai, "ไทย"},
        {SystemLanguage::Turkish, "Türk"},
        {SystemLanguage::Vietnamese, "Tiếng Việt"},
    }};

    // Fills languageDic, then chooses the language and writes CurLang.
    void Init();
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}

    SystemLanguage CurLang() const { return curLang; }
    // Stores the number, writes "CurLanguage", logs the language's name and sends LangChange.
    void SetCurLang(SystemLanguage value);
    void SwitchLanguage(SystemLanguage language) { SetCurLang(language); }

    const LanguageDic& GetLanguageDic() const { return languageDic; }

    // The fifteen languages in window order.
    static LanguageDic MakeLanguageDic();
    // A saved choice wins, even one outside dic (an unreadable one reads as English); otherwise the device's
    // language when dic has it (generic Chinese counts as Simplified), else English.
    static SystemLanguage ChooseLanguage(const LanguageDic& dic);
    // The first preferred locale of the device (or the --lang override) as a system language.
    static SystemLanguage DeviceLanguage();
    // A locale tag ("ja", "zh-Hant", "pt-BR") as a system language; Unknown for one the engine does not name.
    static SystemLanguage SystemLanguageOf(std::string_view localeTag);
    // The engine's member name ("ChineseSimplified"); the number for one outside the list.
    static std::string EngineName(SystemLanguage language);

private:
    friend class Singleton<LanguageMgr>;
    LanguageMgr();

    SystemLanguage curLang = SystemLanguage::English;
    LanguageDic languageDic;
};
