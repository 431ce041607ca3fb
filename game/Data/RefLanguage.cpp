/*
 * Turns an interface key into text in the current language. LoadByLine fills a row from its
 * columns, and lookups read the one map behind cacheMap. GetValueParam calls GetValue, which takes
 * the language from CurrentLanguage and passes it to GetValueIn; that finds the row, reads the
 * cell ColumnOf picks and turns written line breaks into real ones. Format then puts the arguments
 * in. A key looked up before its row is in the map comes back as it is.
 */
#include "Data/RefLanguage.h"

#include <cstddef>

namespace {

// The static lives inside the function, so it is built on first use and a source can be installed
// even during static initialisation.
std::function<SystemLanguage()>& LanguageSource()
{
    static std::function<SystemLanguage()> source;
    return source;
}

// Turns a backslash followed by 'n' into one line feed: the four characters a\nb become three. A
// backslash before another character, or at the very end, is kept.
std::string ReplaceEscapedLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void RefLanguage::LoadByLine(const D2Row& _value, int _line)
{
    RefBase::LoadByLine(_value, _line);
    Key = GetString("Key");
    CN = GetString("CN");
    DE = GetString("DE");
    ES = GetString("ES");
    FR = GetString("FR");
    ID = GetString("ID");
    IT = GetString("IT");
    JA = GetString("JA");
    KO = GetString("KO");
    PT = GetString("PT");
    RU = GetString("RU");
    TH = GetString("TH");
    TR = GetString("TR");
    VI = GetString("VI");
    ZH_TW = GetString("ZH_TW");
}

RefCacheMap<std::string, RefLanguage>& RefLanguage::cacheMap()
{
    static RefCacheMap<std::string, RefLanguage> map;
    return map;
}

// Replaces any earlier source; an empty function brings English back. The source is asked again at
// each lookup, so whatever it captures must outlive it.
void RefLanguage::SetLanguageSource(std::function<SystemLanguage()> source) { LanguageSource() = std::move(source); }

SystemLanguage RefLanguage::CurrentLanguage()
{
    const auto& source = LanguageSource();
    return source ? source() : SystemLanguage::English;
}

std::string RefLanguage::*RefLanguage::ColumnOf(SystemLanguage language)
{
    switch (language) {
    case SystemLanguage::French: return &RefLanguage::FR;
    case SystemLanguage::German: return &RefLanguage::DE;
    case SystemLanguage::Indonesian: return &RefLanguage::ID;
    case SystemLanguage::Italian: return &RefLanguage::IT;
    case SystemLanguage::Japanese: return &RefLanguage::JA;
    case SystemLanguage::Korean: return &RefLanguage::KO;
    case SystemLanguage::Portuguese: return &RefLanguage::PT;
    case SystemLanguage::Russian: return &RefLanguage::RU;
    case SystemLanguage::Spanish: return &RefLanguage::ES;
    case SystemLanguage::Thai: return &RefLanguage::TH;
    case SystemLanguage::Turkish: return &RefLanguage::TR;
    case SystemLanguage::Vietnamese: return &RefLanguage::VI;
    case SystemLanguage::ChineseSimplified: return &RefLanguage::CN;
    case SystemLanguage::ChineseTraditional: return &RefLanguage::ZH_TW;
    default: return &RefLanguage::Key;
    }
}

std::string RefLanguage::GetValue(std::string_view _key, bool /*isFormat*/)
{
    return GetValueIn(_key, CurrentLanguage());
}

std::string RefLanguage::GetValueIn(std::string_view _key, SystemLanguage language)
{
    if (_key.empty()) {
        return {};
    }
    const RefLanguage* row = cacheMap().Find(_key);
    if (row == nullptr) {
        // The key goes back untouched here and for an empty cell, so a written \n in it is not
        // turned into a line break.
        return std::string(_key);
    }
    const std::string& text = row->*ColumnOf(language);
    if (text.empty()) {
        return std::string(_key);
    }
    return ReplaceEscapedLineBreaks(text);
}

std::string RefLanguage::GetValueParam(std::string_view _key, std::span<const std::string> _obj)
{
    std::string text = GetValue(_key);
    // Without arguments Format is skipped, so doubled braces stay doubled and a lone brace is no
    // error.
    if (_obj.empty()) {
        return text;
    }
    return Format(text, _obj);
}

std::string RefLanguage::Format(std::string_view pattern, std::span<const std::string> args)
{
    std::string out;
    out.reserve(pattern.size() + 16);
    // Drops what was built so far and returns the whole pattern, so a text is never shown half
    // filled in.
    const auto fail = [&](std::string_view why) {
        spdlog::error("Format failed ({0}): {1}", why, pattern);
        return std::string(pattern);
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail("unmatched }");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) {
            return fail("unmatched {");
        }
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        // For "{0,5}" the item is "0,5" and the index text "0"; with no comma or colon the whole
        // item is the index.
        const std::string_view indexText = item.substr(0, item.find_first_of(",:"));
        const auto index = ParseInt32(indexText);
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= args.size() ||
            Trim(indexText).size() != indexText.size()) {
            return fail("bad placeholder");
        }
        out += args[static_cast<std::size_t>(*index)];
        // Continues after the closing brace; the argument's own text is not scanned, so braces in
        // it are harmless.
        i = close;
    }
    return out;
}
