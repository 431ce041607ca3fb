#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Data/RefBase.h"
#include "Data/RefCacheMap.h"
#include "Meta/SystemLanguage.h"

// One interface text: Key is the English wording, the other columns its translations.
class RefLanguage : public RefBase {
public:
    using KeyType = std::string;
    static constexpr std::string_view CLASS_NAME = "RefLanguage";

    RefLanguage() : RefBase(CLASS_NAME) {}

    std::string_view GetFirstKeyName() const override { return "Key"; }
    void LoadByLine(const D2Row& _value, int _line) override;

    static RefCacheMap<std::string, RefLanguage>& cacheMap();

    // The text of a key in the current language; a key without a row or with an empty cell gives the key.
    // isFormat has no effect.
    static std::string GetValue(std::string_view _key, bool isFormat = false);
    // The same for a given language number.
    static std::string GetValueIn(std::string_view _key, SystemLanguage language);
    // The looked-up text formatted with {0}, {1}, ... when there is at least one argument.
    static std::string GetValueParam(std::string_view _key, std::span<const std::string> _obj);

    // Composite formatting: {n} takes argument n ({n,align} and {n:format} are accepted and the extra
    // part ignored), "{{" and "}}" are braces. A malformed text is logged and comes back unformatted.
    static std::string Format(std::string_view pattern, std::span<const std::string> args);

    // Where the current language comes from (the language manager installs itself); English until then.
    static void SetLanguageSource(std::function<SystemLanguage()> source);
    static SystemLanguage CurrentLanguage();

    // The column of a language; English and every language without a column read Key.
    static std::string RefLanguage::*ColumnOf(SystemLanguage language);

    std::string Key;
    std::string CN;
    std::string DE;
    std::string ES;
    std::string FR;
    std::string ID;
    std::string IT;
    std::string JA;
    std::string KO;
    std::string PT;
    std::string RU;
    std::string TH;
    std::string TR;
    std::string VI;
    std::string ZH_TW;
};
