/*
 * Stores typed settings through eng::Prefs, which holds the data itself, so the methods here keep
 * no state. Integers, floats and strings pass straight through and booleans travel as integers.
 * 64-bit integers and doubles are written as text, and on the way back a strict parser must accept
 * the whole text or the caller's default is returned.
 */
#include "Data/LocalSave.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>

#include <fmt/format.h>

namespace {

// Accepts plain decimal digits with an optional leading minus and nothing else: "12 ", "+12" and
// "12a" all give nothing, and so does a number outside the 64-bit range.
std::optional<std::int64_t> ParseLong(std::string_view text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12a" parses as 12 without
    // an error; comparing the stop position with the end is what rejects it.
    if (ec != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Floating-point from_chars is not everywhere we build; a classic-locale stream is, and it never
// follows the device's decimal comma.
std::optional<double> ParseDouble(std::string_view text)
{
    // fmt writes infinities and NaN as words that stream extraction is not required to read, so
    // they are matched by hand with the sign split off first. A NaN loses its sign here.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view magnitude = negative ? text.substr(1) : text;
    if (magnitude == "inf") {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (magnitude == "nan") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The stream would skip leading blanks by itself, so " 1.5" has to be refused before it gets
    // there.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Something left after the number, as in "1.5x" or "1,5", makes the text unreadable instead of
    // giving the part before it.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;
    }
    return value;
}

template <class T, class Parse>
T LocalSaveReadText(std::string_view key, T defaultValue, Parse parse, std::string_view kind)
{
    // The default goes in as text and comes back through the same parser, so an absent key ends in
    // the default without logging an error.
    const std::string text = eng::Prefs::GetString(key, fmt::format("{}", defaultValue));
    if (const auto value = parse(text)) {
        return *value;
    }
    spdlog::error("LocalSave: \"{}\" holds \"{}\", not a {}; the default is used", key, text, kind);
    return defaultValue;
}

}  // namespace

std::int32_t LocalSave::GetInt(std::string_view key, std::int32_t defaultValue)
{
    return eng::Prefs::GetInt(key, defaultValue);
}

void LocalSave::SetInt(std::string_view key, std::int32_t value) { eng::Prefs::SetInt(key, value); }

bool LocalSave::GetBool(std::string_view key, bool defaultValue)
{
    return eng::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void LocalSave::SetBool(std::string_view key, bool value) { eng::Prefs::SetInt(key, value ? 1 : 0); }

float LocalSave::GetFloat(std::string_view key, float defaultValue) { return eng::Prefs::GetFloat(key, defaultValue); }

void LocalSave::SetFloat(std::string_view key, float value) { eng::Prefs::SetFloat(key, value); }

std::int64_t LocalSave::GetLong(std::string_view key, std::int64_t defaultValue)
{
    return LocalSaveReadText(key, defaultValue, ParseLong, "64-bit integer");
}

void LocalSave::SetLong(std::string_view key, std::int64_t value) { eng::Prefs::SetString(key, fmt::format("{}", value)); }

double LocalSave::GetDouble(std::string_view key, double defaultValue)
{
    return LocalSaveReadText(key, defaultValue, ParseDouble, "number");
}

std::optional<double> LocalSave::ParseDoubleText(std::string_view text) { return ParseDouble(text); }

// fmt's "{}" is the shortest text that reads back to the same double, whatever the locale.
void LocalSave::SetDouble(std::string_view key, double value) { eng::Prefs::SetString(key, fmt::format("{}", value)); }

std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue)
{
    return eng::Prefs::GetString(key, defaultValue);
}

void LocalSave::SetString(std::string_view key, std::string_view value) { eng::Prefs::SetString(key, value); }

bool LocalSave::HasKey(std::string_view key) { return eng::Prefs::HasKey(key); }

void LocalSave::DeleteKey(std::string_view key) { eng::Prefs::DeleteKey(key); }

void LocalSave::SetIntOrDelete(std::string_view key, std::int32_t value, std::int32_t defaultValue)
{
    // Equality is judged against the default given here, so readers must pass the same one. With
    // default 0, storing 0 removes the key and GetInt(key, 0) still answers 0, but GetInt(key, 5)
    // would answer 5 and HasKey is false.
    if (value == defaultValue) {
        eng::Prefs::DeleteKey(key);
    } else {
        eng::Prefs::SetInt(key, value);
    }
}

void LocalSave::SetBoolOrDelete(std::string_view key, bool value, bool defaultValue)
{
    // Uses the same 1/0 mapping as SetBool, so GetBool reads the result.
    SetIntOrDelete(key, value ? 1 : 0, defaultValue ? 1 : 0);
}

void LocalSave::DeleteAll() { eng::Prefs::DeleteAll(); }

void LocalSave::SaveAll() { eng::Prefs::Save(); }
