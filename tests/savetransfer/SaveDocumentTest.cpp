/*
 * Checks the save document as text, with no file or store involved. Entries are written out and
 * read back, and then a row of damaged, foreign or out-of-range documents must each be refused
 * with a fitting reason. The helpers build documents with a correct check sum, so that a bad entry
 * is refused for its content and not for the sum. The last test covers the key patterns by
 * themselves.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Data/SaveKeySchema.h"
#include "Data/SaveTransfer.h"

using eng::Prefs;
using Entries = std::vector<Prefs::Entry>;
using json = nlohmann::json;

namespace {

// One entry for each thing that is hard to carry through JSON: a float with no exact decimal form,
// UTF-8 bytes, quotes, a line feed and a zero byte. The last string needs its length of 3, or it
// would end at the zero after "a".
const Entries SAMPLE = {
    {"CurrentLevel", 12},
    {"Gold", std::string("1234.5")},
    {"LEVEL_Main_12_HEART", 2},
    {"LastSignedTime", std::string("3/14/2025 12:00:00 AM")},
    {"Nickname", std::string("Gecko \xe6\x97\xa5\xe6\x9c\xac \"quoted\"\n")},
    {"Volume", 0.1f},
    {"WithNul", std::string("a\0b", 3)},
};

// A document whose entries are these, with a check sum that fits them.
std::string Document(const std::vector<json>& items, int version = SaveTransfer::VERSION)
{
    // Parentheses matter here: with braces the JSON library can wrap the list in a further array.
    const json entries(items);
    // The sum is taken over the compact dump of the entries alone, so a different version number
    // does not disturb it.
    return json{{"format", "gecko-getaway-save"},
                {"version", version},
                {"entries", entries},
                {"sha256", SaveTransfer::Digest(entries.dump())}}
        .dump();
}

// The value is free JSON, so it can be made to contradict the kind.
json Entry(const std::string& key, const std::string& kind, const json& value)
{
    return {{"key", key}, {"kind", kind}, {"value", value}};
}

}  // namespace

TEST(SaveDocument, EveryKindOfValueReadsBackExactly)
{
    std::string error;
    const std::string text = SaveTransfer::ToDocument(SAMPLE);
    // The vectors are compared whole, so order and value types have to survive along with keys and
    // values.
    EXPECT_EQ(SaveTransfer::FromDocument(text, error), SAMPLE);
    EXPECT_EQ(error, "");

    const json doc = json::parse(text);
    EXPECT_EQ(doc["format"], "gecko-getaway-save");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_TRUE(doc["exported"].is_string());

    // Floats that JSON cannot hold travel by name.
    const Entries odd = {{"a", std::numeric_limits<float>::infinity()}, {"b", std::numeric_limits<float>::quiet_NaN()}};
    const Entries back = SaveTransfer::FromDocument(SaveTransfer::ToDocument(odd), error);
    // Fatal, because both elements are read by index below. They are checked one by one since NaN
    // does not equal itself, which would make a comparison of the lists fail.
    ASSERT_EQ(back.size(), 2u) << error;
    EXPECT_EQ(std::get<float>(back[0].value), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(std::get<float>(back[1].value)));
}

TEST(SaveDocument, DamagedOrForeignDocumentsAreRefusedWithAReason)
{
    const std::string good = SaveTransfer::ToDocument(SAMPLE);
    std::string tampered = good;
    // The document is still valid JSON after this; what no longer fits is the check sum.
    tampered.replace(tampered.find("1234.5"), 6, "9999.5");
    const json level = Entry("CurrentLevel", "int", 3);
    struct Case {
        const char* name;
        std::string text;
        // A fragment that the error text must contain.
        const char* reason;
    };
    // The cases go from the outside in: broken text, wrong format, version, check sum, then single
    // entries. "no version" lacks a check sum as well, yet must be refused for its version, so
    // that is looked at first. Limits are crossed plainly: 4294967296 is 2 to the power 32, and
    // 1e300 lies far above the largest float, about 3.4e38. Known keys have rules of their own, so
    // CurrentLevel 0 is refused although it is a valid int.
    const std::vector<Case> cases = {
        {"cut short", good.substr(0, good.size() / 2), "cut short"},
        {"cut at the last brace", good.substr(0, good.rfind('}')), "cut short"},
        {"empty", "", "cut short"},
        {"a value changed by hand", tampered, "check sum"},
        {"another program's JSON", R"({"levels": [1, 2]})", "not a Gecko Getaway save"},
        {"a bare list", "[1, 2]", "not a Gecko Getaway save"},
        {"a newer format", Document({level}, 2), "format version 2"},
        {"no version", json{{"format", "gecko-getaway-save"}, {"entries", json::array()}}.dump(), "no format version"},
        {"no check sum", json{{"format", "gecko-getaway-save"}, {"version", 1}, {"entries", json::array()}}.dump(),
         "check sum"},
        {"an unknown kind", Document({Entry("X", "double", 1.5)}), "unknown kind"},
        {"an entry without a value", Document({{{"key", "X"}, {"kind", "int"}}}), "needs a key"},
        {"an empty key", Document({Entry("", "int", 1)}), "no usable key"},
        {"a key too long", Document({Entry(std::string(300, 'k'), "int", 1)}), "no usable key"},
        {"an int beyond 32 bits", Document({Entry("X", "int", 4294967296LL)}), "32-bit whole number"},
        {"a fraction as an int", Document({Entry("X", "int", 1.5)}), "32-bit whole number"},
        {"a float beyond 32 bits", Document({Entry("X", "float", 1e300)}), "32-bit number"},
        {"a number as text", Document({Entry("X", "string", 5)}), "not a text"},
        {"a key twice", Document({level, level}), "appears twice"},
        {"level 0", Document({Entry("CurrentLevel", "int", 0)}), "outside 1.."},
        {"a level as text", Document({Entry("CurrentLevel", "string", "12")}), "whole number"},
        {"a switch set to 2", Document({Entry("OpenSound", "int", 2)}), "outside 0..1"},
        {"a heart count of -1", Document({Entry("LEVEL_Challenge_250301_HEART", "int", -1)}), "outside 0..99"},
        {"gold that is no number", Document({Entry("Gold", "string", "lots")}), "cannot read"},
        {"gold as a number", Document({Entry("Gold", "float", 5.0)}), "must hold text"},
        {"a sign-in date the game cannot read", Document({Entry("LastSignedTime", "string", "2025-03-14")}),
         "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // One bad entry refuses the whole document; the good ones are not returned.
        EXPECT_TRUE(SaveTransfer::FromDocument(c.text, error).empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(SaveDocument, KeysOfOtherPartsOfTheGamePassAsTheyAre)
{
    std::string error;
    // Keys the schema has no rule for are carried over without a check of their value.
    const Entries other = {{"AD_IS_FIRST_OPEN", 7}, {"QZSDK_FIRST_TIME_KEY", std::string("x")}};
    EXPECT_EQ(SaveTransfer::FromDocument(SaveTransfer::ToDocument(other), error), other) << error;
}

TEST(SaveKeySchema, PatternsMatchWholeKeysWithDigitRuns)
{
    struct Case {
        const char* pattern;
        const char* key;
        bool matches;
    };
    // A # stands for one or more digits, and the pattern has to cover the key from end to end.
    // "GECKO_Main_12__ESCAPE" fails because its second run of digits is empty, and "Golden" fails
    // because of what follows "Gold".
    const std::vector<Case> cases = {
        {"TaskComplete#", "TaskComplete3", true},
        {"TaskComplete#", "TaskComplete", false},
        {"TaskComplete#", "TaskComplete3x", false},
        {"GECKO_Main_#_#_ESCAPE", "GECKO_Main_12_0_ESCAPE", true},
        {"GECKO_Main_#_#_ESCAPE", "GECKO_Main_12__ESCAPE", false},
        {"LEVEL_Main_#_HEART", "LEVEL_Main_12_HEART_", false},
        {"Gold", "Gold", true},
        {"Gold", "Golden", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveKeySchema::Matches(c.pattern, c.key), c.matches) << c.pattern << " / " << c.key;
    }
}
