/*
 * Checks LevelData::FromJson with two tables, one of texts it must accept and one of texts it must
 * refuse. Accepted texts are compared with levels put together by the helpers, and nlohmann::json
 * confirms independently that they are valid JSON. Refused texts have to give no level and an
 * error that contains the expected fragment, so the wording and position in the messages are part
 * of what is tested. Cells are numbered from 0 and must be below XSize times YSize.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Board/LevelData.h"

namespace {

// Dy, X and Y keep the defaults of ArrowData; cases that need other values set them on the result.
ArrowData Arrow(std::vector<std::int32_t> cells, std::int32_t dx = 0, std::int32_t bends = 0)
{
    ArrowData a;
    a.Dx = dx;
    a.Indices = std::move(cells);
    a.BendCount = bends;
    return a;
}

LevelData Level(std::int32_t x, std::int32_t y, std::vector<ArrowData> arrows)
{
    LevelData level;
    level.XSize = x;
    level.YSize = y;
    level.Arrows = std::move(arrows);
    return level;
}

// Joins copies with commas, as the items of a JSON list: "{}" three times gives "{},{},{}". The
// comma goes before each item but the first, so none is left at the end.
std::string Repeated(const std::string& item, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? "," : "") + item;
    }
    return text;
}

}  // namespace

// Whatever a strict JSON reader takes as this shape reads the same: other members of any kind are passed
// over, names may be escaped, the last of two equal members wins, null stands for an absent list.
TEST(LevelReader, ReadsEveryValidSpellingOfALevel)
{
    struct Case {
        const char* name;
        std::string text;
        LevelData expected;
    };
    // Some cases also show what must not be checked. The 9 inside "Extra" lies off the 4x1 board
    // but belongs to a passed-over member, and cell 5 lies off the 2x1 board but sits in the first
    // "Arrows" list, which the second one replaces. A reader that tested cells as soon as it met
    // them would refuse that level.
    const std::vector<Case> cases = {
        {"plain", R"({"XSize":3,"YSize":2,"Arrows":[{"Dx":-1,"Dy":0,"X":2,"Y":0,"Indices":[2,1,0],"BendCount":1}]})",
         [] {
             LevelData l = Level(3, 2, {Arrow({2, 1, 0}, -1, 1)});
             l.Arrows[0].X = 2;
             return l;
         }()},
        {"spaced, with a byte-order mark",
         "\xEF\xBB\xBF \n\t{ \"XSize\" : 3 ,\r\n \"YSize\":2, \"Arrows\" : [ { \"Indices\" : [ 1 , 0 ] } ] } \n",
         Level(3, 2, {Arrow({1, 0})})},
        {"other members of every kind",
         R"({"名字":"壁虎 🦎 \"q\" \\ \/ \b\f\n\r\t \u00e9\ud83e\udd8e","Ver":-1.5e+3,"Tags":[true,false,null,{"a":[[],{}]}],)"
         R"("XSize":4,"YSize":1,"Arrows":[{"Colour":{"r":0.5},"Indices":[0,1],"Extra":[1,2,{"Indices":[9]}]}],"Z":0})",
         Level(4, 1, {Arrow({0, 1})})},
        {"escaped member names", R"({"\u0058Size":2,"Y\u0053ize":2,"Arr\u006fws":[{"Ind\u0069ces":[3,2]}]})",
         Level(2, 2, {Arrow({3, 2})})},
        {"the last of equal members wins", R"({"XSize":9,"XSize":2,"YSize":1,"Arrows":[{"Indices":[5]}],"Arrows":[]})",
         Level(2, 1, {})},
        {"null lists are absent", R"({"XSize":2,"YSize":1,"Arrows":[{"Indices":null},{"Indices":[1,0]}]})",
         Level(2, 1, {Arrow({}), Arrow({1, 0})})},
        {"no arrows", R"({"XSize":1,"YSize":1,"Arrows":null})", Level(1, 1, {})},
        {"the 32-bit extremes", R"({"XSize":1,"YSize":1,"Arrows":[{"Dx":-2147483648,"Dy":2147483647,"X":-0}]})",
         [] {
             // The arrow has no "Indices" member at all, which reads as an empty list, and "-0"
             // reads as plain 0.
             LevelData l = Level(1, 1, {ArrowData{}});
             l.Arrows[0].Dx = -2147483648;
             l.Arrows[0].Dy = 2147483647;
             return l;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto level = LevelData::FromJson(c.text, &error);
        ASSERT_TRUE(level.has_value()) << error;
        EXPECT_EQ(*level, c.expected);
        // With exceptions turned off, parse returns a discarded value for bad input, so a mistake
        // in the table fails the check instead of throwing.
        EXPECT_FALSE(nlohmann::json::parse(c.text, nullptr, false).is_discarded()) << "the case must be valid JSON";
    }
}

// Each refused file says which member is wrong and why: bounds, the 32-bit range, shapes and syntax.
TEST(LevelReader, RefusesBadLevelsNamingTheMember)
{
    // The opening brace is left out, so cases add "{" in front and their own list and closing
    // behind. The board is 3x2, which makes 0 to 5 the valid cells.
    const std::string arrows = R"("XSize":3,"YSize":2,"Arrows":)";
    struct Case {
        std::string text;
        std::string error;
    };
    // The large numbers are chosen for what they would become if cut to 32 bits: 4294967298 would
    // turn into a width of 2 and 4294967297 into cell 1, both of which look fine. Where "Arrows"
    // comes before the sizes, cell 7 must still be refused, so the bounds check has to wait until
    // the sizes are known. Byte positions count from 0: in {"XSize":03 the 0 at byte 9 is a
    // complete number, so the error points at the 3 at byte 10. The repeated lists and the last
    // text exceed their limits by exactly one.
    const std::vector<Case> cases = {
        {R"({"XSize":4294967298,"YSize":2,"Arrows":[]})", "XSize is 4294967298, outside the 32-bit range"},
        {R"({"XSize":3,"YSize":-2147483649,"Arrows":[]})", "YSize is -2147483649, outside the 32-bit range"},
        {R"({"XSize":123456789012345678901234567890,"YSize":2})", "XSize is 123456789012345678901234..., outside"},
        {R"({"XSize":-3,"YSize":2,"Arrows":[]})", "XSize is -3; a board needs at least one column"},
        {R"({"XSize":3,"YSize":0,"Arrows":[]})", "YSize is 0; a board needs at least one row"},
        {R"({"YSize":2,"Arrows":[]})", "XSize is missing"},
        {R"({"XSize":401,"YSize":2,"Arrows":[]})", "XSize is 401, above the limit of 400"},
        {R"({"XSize":"wide","YSize":2})", "XSize must be a whole number, not a text"},
        {R"({"XSize":3.0,"YSize":2})", "XSize must be a whole number, not 3.0"},
        {R"({"XSize":3,"YSize":null})", "YSize must be a whole number, not null"},
        {"{" + arrows + R"([{"Indices":[0,6]}]})", "Arrows[0].Indices[1] is 6, a cell outside the 3x2 board"},
        {"{" + arrows + R"([{"Indices":[1,0]},{"Indices":[-1,0]}]})",
         "Arrows[1].Indices[0] is -1, a cell outside the 3x2 board"},
        {R"({"Arrows":[{"Indices":[0,7]}],"XSize":3,"YSize":2})", "Arrows[0].Indices[1] is 7, a cell outside"},
        {"{" + arrows + R"([{"Indices":[0,4294967297]}]})", "Arrows[0].Indices[1] is 4294967297, outside the 32-bit"},
        {"{" + arrows + R"([{"Dx":2147483648}]})", "Arrows[0].Dx is 2147483648, outside the 32-bit range"},
        {"{" + arrows + R"([{"BendCount":1e3}]})", "Arrows[0].BendCount must be a whole number, not 1e3"},
        {"{" + arrows + R"([{"Indices":[0,true]}]})", "Arrows[0].Indices[1] must be a whole number, not a boolean"},
        {"{" + arrows + R"({})", "Arrows must be a list of geckos, not an object"},
        {"{" + arrows + R"([1])", "Arrows[0] must be an object, not a number"},
        {"{" + arrows + R"([{"Indices":"0,1"}]})", "Arrows[0].Indices must be a list of cells, not a text"},
        {"{" + arrows + "[" + Repeated("{}", LevelData::MAX_GECKOS + 1) + "]}",
         "Arrows holds more than 20000 geckos, the most a level may have"},
        {"{" + arrows + R"([{"Indices":[)" + Repeated("0", LevelData::MAX_CELLS_PER_GECKO + 1) + "]}]}",
         "Arrows[0].Indices holds more than 4096 cells, the most a gecko may have"},
        {"[]", "the level is not a JSON object"},
        {"", "the text is empty"},
        {R"({"XSize":3,"YSize":2,"Arrows":[]} x)", "not valid JSON at byte 34: expected the end of the text"},
        {R"({"XSize":3,"YSize":2,})", "not valid JSON at byte 21: expected a member name"},
        {R"({"XSize":03,"YSize":2})", "not valid JSON at byte 10: expected ',' or '}'"},
        {"{\"Note\":\"\xC3\x28\",\"XSize\":3}", "not valid JSON at byte 9: expected UTF-8 text"},
        {"{\"Note\":\"a\tb\",\"XSize\":3}", "expected no control characters in a text"},
        {R"({"Note":"\ud800","XSize":3})", "expected a low surrogate after a high one"},
        {R"({"Note":[1,2,{"a":}],"XSize":3})", "not valid JSON at byte 18: expected a value"},
        {R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[0,1]})", "not valid JSON at byte 48: expected ',' or ']'"},
        {std::string(LevelData::MAX_TEXT_BYTES + 1, ' '), "the level text has 16777217 bytes, above the limit"},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters because the longest text has more than 16 million.
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string error;
        EXPECT_FALSE(LevelData::FromJson(c.text, &error).has_value());
        // The expected text may be just a part of the message, which is why several entries stop
        // in the middle of a sentence.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
