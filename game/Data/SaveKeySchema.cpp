/*
 * Checks one stored entry against a fixed table of key patterns. Check asks RuleOf for the first
 * pattern that Matches the key, then tests the type of the value and after that its range or its
 * text. IsKnown uses the same search and looks at the key alone. Nothing here changes the store;
 * the answer is a reason for refusal or nothing.
 */
#include "Data/SaveKeySchema.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "Data/LocalSave.h"
#include "Meta/SignMgr.h"

namespace {

enum class Value { Flag, Int, Text };

// Without limits of its own an Int rule takes the whole 32-bit range. The limits are not read for
// Text rules, whose rows carry 0, 0 only to reach the last field, nor for Flag rules.
struct Rule {
    const char* pattern;
    Value kind;
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
    // For texts: the text must read as this.
    bool (*text)(std::string_view) = nullptr;
};

bool IsFiniteNumber(std::string_view text)
{
    // Text that does not parse becomes NaN, so the one test below refuses it together with
    // infinities and a written NaN.
    const double value = LocalSave::ParseDoubleText(text).value_or(std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(value);
}

bool IsSignDate(std::string_view text) { return SignMgr::ParseDate(text).has_value(); }

constexpr std::int32_t ANY_MAX = std::numeric_limits<std::int32_t>::max();

// Level records and per-gecko flags exist for both level types.
const Rule RULES[] = {
    {"CurrentLevel", Value::Int, 1, ANY_MAX},
    {"MaxUnlockedLevel", Value::Int, 1, ANY_MAX},
    {"LEVEL_Main_#_LEVEL_CONTIUNE", Value::Flag},
    {"LEVEL_Main_#_LEVEL_PASS", Value::Flag},
    {"LEVEL_Main_#_HEART", Value::Int, 0, 99},
    {"LEVEL_Challenge_#_LEVEL_CONTIUNE", Value::Flag},
    {"LEVEL_Challenge_#_LEVEL_PASS", Value::Flag},
    {"LEVEL_Challenge_#_HEART", Value::Int, 0, 99},
    {"GECKO_Main_#_#_ESCAPE", Value::Flag},
    {"GECKO_Main_#_#_DODAMAGE", Value::Flag},
    {"GECKO_Challenge_#_#_ESCAPE", Value::Flag},
    {"GECKO_Challenge_#_#_DODAMAGE", Value::Flag},
    {"FINISH_CHALLENGE", Value::Int, 0, ANY_MAX},
    {"CLICK_CHALLENGE", Value::Flag},
    {"Gold", Value::Text, 0, 0, IsFiniteNumber},
    {"Diamond", Value::Int},
    {"Grade", Value::Int, 1, ANY_MAX},
    {"Nothing", Value::Int, 0, ANY_MAX},
    {"SignInDay", Value::Int, 0, ANY_MAX},
    {"GradeNum", Value::Int, 0, ANY_MAX},
    {"BestScore", Value::Int, 0, ANY_MAX},
    {"GameTimes", Value::Int, 0, ANY_MAX},
    {"ReliveTimes", Value::Int, 0, ANY_MAX},
    {"LastSignedTime", Value::Text, 0, 0, IsSignDate},
    {"TaskComplete#", Value::Flag},
    {"UseItemID", Value::Int, 0, ANY_MAX},
    {"UnLockItemId#", Value::Flag},
    {"NewItemId#", Value::Flag},
    // A stored language outside the list stays in force, so any number is one.
    {"CurLanguage", Value::Int},
    {"OpenSound", Value::Flag},
    {"OpenMusic", Value::Flag},
    {"OpenVibrate", Value::Flag},
};

// The first matching row wins, so a narrower pattern has to stand above a wider one. The pointer
// leads into the static table and stays valid.
const Rule* RuleOf(std::string_view key)
{
    for (const Rule& rule : RULES) {
        if (SaveKeySchema::Matches(rule.pattern, key)) {
            return &rule;
        }
    }
    return nullptr;
}

}  // namespace

bool SaveKeySchema::Matches(std::string_view pattern, std::string_view key)
{
    std::size_t k = 0;
    for (const char p : pattern) {
        if (p != '#') {
            if (k >= key.size() || key[k] != p) {
                return false;
            }
            ++k;
            continue;
        }
        const std::size_t start = k;
        // Takes the whole run of digits and never gives one back. That is enough because '#' in
        // the table is followed by '_' or the end: "GECKO_Main_#_#_ESCAPE" takes 3 and 14 from
        // "GECKO_Main_3_14_ESCAPE".
        while (k < key.size() && key[k] >= '0' && key[k] <= '9') {
            ++k;
        }
        if (k == start) {
            return false;
        }
    }
    // The key must be used up as well, so "Gold" does not match "Gold2".
    return k == key.size();
}

bool SaveKeySchema::IsKnown(std::string_view key) { return RuleOf(key) != nullptr; }

std::optional<std::string> SaveKeySchema::Check(const eng::Prefs::Entry& entry)
{
    const Rule* rule = RuleOf(entry.key);
    if (!rule) {
        return std::nullopt;
    }
    if (rule->kind == Value::Text) {
        const auto* text = std::get_if<std::string>(&entry.value);
        if (!text) {
            return fmt::format("\"{}\" must hold text", entry.key);
        }
        if (rule->text && !rule->text(*text)) {
            return fmt::format("\"{}\" holds \"{}\", which the game cannot read", entry.key, *text);
        }
        return std::nullopt;
    }
    const auto* number = std::get_if<std::int32_t>(&entry.value);
    if (!number) {
        return fmt::format("\"{}\" must hold a whole number", entry.key);
    }
    // A flag is stored as a number and may only be 0 or 1; a 2 is refused as outside 0..1.
    const std::int32_t min = rule->kind == Value::Flag ? 0 : rule->min;
    const std::int32_t max = rule->kind == Value::Flag ? 1 : rule->max;
    if (*number < min || *number > max) {
        return fmt::format("\"{}\" holds {}, outside {}..{}", entry.key, *number, min, max);
    }
    return std::nullopt;
}
