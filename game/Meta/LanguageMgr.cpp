/*
 * Chooses the interface language at start, keeps it in the save and supplies it to the text
 * lookups. Init builds the list of offered languages, then takes the saved number or, without one,
 * maps the device's first locale tag to a language and checks it against that list. Every choice,
 * the first one included, passes through SetCurLang, which stores, logs and announces it. The tag
 * parsing and naming helpers keep no state.
 */
#include "Meta/LanguageMgr.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/RefLanguage.h"
#include "Frame/Send.h"
#include "engine/platform/Platform.h"

namespace {

// One row of the lookup below. Tags must be lower case, because the search compares them exactly
// with a lowered subtag.
struct TagLanguage {
    std::string_view tag;
    SystemLanguage language;
};

// Primary language subtags, old ones included ("iw", "in") since some systems still report them.
constexpr TagLanguage TAGS[] = {
    {"af", SystemLanguage::Afrikaans},   {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},  {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},       {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},     {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},     {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},       {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},   {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},  {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},      {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},   {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},      {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},     {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},   {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},        {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},  {"mo", SystemLanguage::Romanian},
};

// By number: the names the engine gives its system languages.
constexpr std::string_view ENGINE_NAMES[] = {
    "Afrikaans",  "Arabic",    "Basque",     "Belarusian", "Bulgarian",     "Catalan",           "Chinese",
    "Czech",      "Danish",    "Dutch",      "English",    "Estonian",      "Faroese",           "Finnish",
    "French",     "German",    "Greek",      "Hebrew",     "Hungarian",     "Icelandic",         "Indonesian",
    "Italian",    "Japanese",  "Korean",     "Latvian",    "Lithuanian",    "Norwegian",         "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",      "Turkish",    "Ukrainian",  "Vietnamese",    "ChineseSimplified", "ChineseTraditional",
    "Unknown",
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// zh-Hant / zh-TW / zh-HK / zh-MO read as Traditional, zh-Hans / zh-CN / zh-SG as Simplified, bare zh as generic.
SystemLanguage ChineseOf(std::string_view rest)
{
    // Walks the subtags from left to right and the first one known decides, so "Hans-HK" is
    // Simplified although "hk" alone means Traditional. Unknown subtags are skipped.
    while (!rest.empty()) {
        const auto cut = rest.find_first_of("-_");
        // With no separator left, cut is npos and substr takes the whole remainder.
        const std::string sub = Lower(rest.substr(0, cut));
        if (sub == "hant" || sub == "tw" || sub == "hk" || sub == "mo") {
            return SystemLanguage::ChineseTraditional;
        }
        if (sub == "hans" || sub == "cn" || sub == "sg") {
            return SystemLanguage::ChineseSimplified;
        }
        if (cut == std::string_view::npos) {
            break;
        }
        // Drops the subtag with its separator; after a trailing separator nothing remains and the
        // loop ends.
        rest.remove_prefix(cut + 1);
    }
    return SystemLanguage::Chinese;
}

bool InDic(const LanguageDic& dic, SystemLanguage language)
{
    return std::any_of(dic.begin(), dic.end(), [language](const auto& entry) { return entry.first == language; });
}

}  // namespace

LanguageMgr::LanguageMgr()
{
    // The lambda captures nothing and asks the singleton on each call, so a language switch needs
    // no new registration.
    RefLanguage::SetLanguageSource([] { return LanguageMgr::Instance().CurLang(); });
}

void LanguageMgr::Init()
{
    // Filled first, because ChooseLanguage searches it for the device's language.
    languageDic = MakeLanguageDic();
    // This also saves a language detected from the device, so later starts find the key and no
    // longer follow the device's setting.
    SetCurLang(ChooseLanguage(languageDic));
}

void LanguageMgr::SetCurLang(SystemLanguage value)
{
    // Set before the message goes out, so a listener that reads CurLang gets the new language.
    curLang = value;
    // The enum's number is the saved form, so renumbering SystemLanguage would change what
    // existing saves mean.
    LocalSave::SetInt(CUR_LANGUAGE_KEY, static_cast<std::int32_t>(value));
    spdlog::info("{}", EngineName(value));
    Send::SendMsg(SendType::LangChange);
}

LanguageDic LanguageMgr::MakeLanguageDic()
{
    LanguageDic dic;
    dic.reserve(LANGUAGES.size());
    for (const Language& language : LANGUAGES) {
        dic.emplace_back(language.number, std::string(language.displayName));
    }
    return dic;
}

SystemLanguage LanguageMgr::ChooseLanguage(const LanguageDic& dic)
{
    if (LocalSave::HasKey(CUR_LANGUAGE_KEY)) {
        return static_cast<SystemLanguage>(
            LocalSave::GetInt(CUR_LANGUAGE_KEY, static_cast<std::int32_t>(SystemLanguage::English)));
    }
    SystemLanguage device = DeviceLanguage();
    // The offered list holds only the two specific Chinese entries; without this step a bare "zh"
    // would fail the check below and become English.
    if (device == SystemLanguage::Chinese) {
        device = SystemLanguage::ChineseSimplified;
    }
    // A device set to Polish is recognised by the tag table but gets English, as Polish is not
    // among the offered languages.
    return InDic(dic, device) ? device : SystemLanguage::English;
}

SystemLanguage LanguageMgr::DeviceLanguage()
{
    const std::vector<std::string> locales = eng::Platform::PreferredLocales();
    // Only the first locale counts: a device preferring Polish and then German still ends up with
    // English, not German.
    return locales.empty() ? SystemLanguage::Unknown : SystemLanguageOf(locales.front());
}

SystemLanguage LanguageMgr::SystemLanguageOf(std::string_view localeTag)
{
    // Both separators are accepted, so "pt-BR" and "pt_BR" give the same primary subtag "pt".
    const auto cut = localeTag.find_first_of("-_");
    const std::string primary = Lower(localeTag.substr(0, cut));
    if (primary == "zh") {
        // Chinese is the one language where the rest of the tag matters; elsewhere region and
        // script are ignored.
        return ChineseOf(cut == std::string_view::npos ? std::string_view{} : localeTag.substr(cut + 1));
    }
    for (const TagLanguage& entry : TAGS) {
        if (entry.tag == primary) {
            return entry.language;
        }
    }
    return SystemLanguage::Unknown;
}

std::string LanguageMgr::EngineName(SystemLanguage language)
{
    const auto number = static_cast<int>(language);
    // The number may come from the save unchecked, so both ends are tested. The table is indexed
    // by it and must keep the enum's order: 10 gives "English", while 43, one past the end, gives
    // "43".
    if (number >= 0 && static_cast<std::size_t>(number) < std::size(ENGINE_NAMES)) {
        return std::string(ENGINE_NAMES[static_cast<std::size_t>(number)]);
    }
    return std::to_string(number);
}
