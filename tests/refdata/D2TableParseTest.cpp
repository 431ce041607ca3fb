/*
 * Checks how D2TableMgr turns tab-separated text into a table: which line names the columns, which
 * lines become rows, what is trimmed and what is logged. The sample texts start with a note line,
 * followed by the column names and then the content. The resulting table is a sequence of key and
 * row pairs, so the tests can compare order as well as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/D2TableMgr.h"
#include "support/LogCapture.h"

namespace {

std::vector<std::string> KeysOf(const D2Table& table)
{
    std::vector<std::string> keys;
    for (const auto& [key, row] : table) {
        keys.push_back(key);
    }
    return keys;
}

D2Table Parse(const std::string& text)
{
    return D2TableMgr::LoadTableByText("test", text, D2TableMgr::FIELD_LINE, D2TableMgr::CONTENT_LINE);
}

}  // namespace

TEST(D2TableParse, CrLfLineEndsParseLikeLineFeeds)
{
    const std::string lf = "authors' note\nId\tName\tCount\n1\tApple\t3\n2\tPear\t\n";
    std::string crlf;
    for (const char c : lf) {
        // The two texts differ in their line ends alone. A carriage return left in the last column
        // would give "3\r" instead of "3" and make the tables unequal.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const D2Table a = Parse(lf);
    const D2Table b = Parse(crlf);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b[0].second.at("Count"), "3");
    EXPECT_EQ(b[1].second.at("Count"), "");
}

TEST(D2TableParse, ContentLineRules)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::string column;         // checked in the first row when set
        std::string value;
        std::string logged;         // a message part expected in the log, empty for none
    };
    const std::vector<Case> cases = {
        {"one field in a three-column table is an empty row", "c\nId\tA\tB\n5\n", {}, "", "", "这是一个空行,表:test , 行:3"},
        {"a key with empty fields is a row", "c\nId\tA\tB\n5\t\t\n", {"5"}, "B", "", ""},
        {"missing fields read empty", "c\nId\tA\tB\n5\tx\n", {"5"}, "B", "", ""},
        {"fields beyond the last column are ignored", "c\nId\tA\n5\tx\ty\tz\n", {"5"}, "A", "x", ""},
        {"values are trimmed", "c\nId\tA\n5\t  x y \t\n", {"5"}, "A", "x y", ""},
        {"column names are trimmed", "c\n Id \t A \n5\tx\n", {"5"}, "A", "x", ""},
        {"the key is the first field as written", "c\nId\tA\n 7 \tx\n", {" 7 "}, "Id", "7", ""},
        {"one field fills a one-column table", "c\nId\n5\n", {"5"}, "Id", "5", ""},
        {"a repeated key keeps the first row", "c\nId\tA\n5\tfirst\n6\tx\n5\tsecond\n", {"5", "6"}, "A", "first",
         "key: 5, line: 5"},
        {"blank lines do not count", "c\n\n\nId\tA\n\n5\tx\n", {"5"}, "A", "x", ""},
        {"a white-space line keeps its number", "c\n \t \nId\tA\n5\tx\n", {}, "", "",
         "ParseTable fieldCnt null(fieldLine: 2), name: test"},
        {"white-space content lines are skipped", "c\nId\tA\n   \n5\tx\n\t\n", {"5"}, "A", "x", ""},
        {"a table of only a header has no rows", "c\nId\tA\n", {}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, opened before parsing, keeps messages of earlier cases out
        // of the check.
        LogCapture log;
        const D2Table table = Parse(c.text);
        EXPECT_EQ(KeysOf(table), c.keys);
        // front() on an empty table would be undefined; a table that is wrongly empty has already
        // failed the key comparison.
        if (!c.column.empty() && !table.empty()) {
            EXPECT_EQ(table.front().second.at(c.column), c.value);
        }
        if (c.logged.empty()) {
            EXPECT_TRUE(log.Problems().empty());
        } else {
            EXPECT_TRUE(log.Contains(c.logged)) << "expected a log with: " << c.logged;
        }
    }
}

TEST(D2TableParse, RowsKeepFileOrder)
{
    // The keys are in neither rising nor falling order, so any sorting would show.
    const D2Table table = Parse("c\nId\tA\n30\ta\n10\tb\n20\tc\n");
    EXPECT_EQ(KeysOf(table), (std::vector<std::string>{"30", "10", "20"}));
}

TEST(D2TableParse, NoTextAssetGivesEmptyTable)
{
    // A missing text is not treated as a failure but gives a table without rows. The next call
    // shows that the same arguments with a text do give one.
    EXPECT_TRUE(D2TableMgr::LoadTable("test", std::nullopt, 2, 3).empty());
    EXPECT_EQ(D2TableMgr::LoadTable("test", std::string("c\nId\n1\n"), 2, 3).size(), 1u);
}

TEST(D2TableParse, ResourceNameDropsRefAndLowersCase)
{
    EXPECT_EQ(D2TableMgr::TableNameOf("RefLanguage"), "language");
    EXPECT_EQ(D2TableMgr::TableNameOf("RefUnits"), "units");
}
