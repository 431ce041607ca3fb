/*
 * Checks the content of the language table itself: its column names, that its cells are filled and
 * carry the same markup as their key, and that a fixed list of texts has rows. Set-up loads the
 * resource for each test and keeps both the raw text and the parsed table, because the parser
 * trims names and can drop lines, which only the raw text reveals. Keys are texts themselves, so a
 * key serves as the yardstick for its translations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Data/D2TableMgr.h"
#include "engine/res/Resources.h"
#include "support/LogCapture.h"

namespace {

const std::vector<std::string> COLUMNS = {"Key", "CN", "DE", "ES", "FR", "ID", "IT", "JA",
                                          "KO",  "PT", "RU", "TH", "TR", "VI", "ZH_TW"};

// The parts of a text a translation must carry over unchanged, in sorted order.
std::vector<std::string> Tokens(const std::string& text)
{
    // The last alternative matches a backslash followed by the letter n, two characters written in
    // the cell, and not a real line feed, which would end the row. "Level {0}" yields the single
    // token "{0}".
    static const std::regex token(R"(\{\d+\}|<color=#[0-9A-Fa-f]{6}>|</color>|\\n)");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
        tokens.push_back(it->str());
    }
    // A translation may put its placeholders in another order, so position is ignored. Repeats are
    // kept: a token used twice in the key must occur twice in the cell.
    std::sort(tokens.begin(), tokens.end());
    return tokens;
}

class LanguageContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto text = eng::Resources::LoadText("refdata/language");
        ASSERT_TRUE(text.has_value()) << "refdata/language is missing";
        m_raw = *text;
        LogCapture log;
        m_table = D2TableMgr::LoadTableByText("language", *text, 2, 3);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // rely on a table that parsed without problems and has rows.
        ASSERT_TRUE(log.Problems().empty()) << log.Problems().front();
        ASSERT_FALSE(m_table.empty());
    }

    std::string m_raw;
    D2Table m_table;
};

}  // namespace

TEST_F(LanguageContent, HeaderNamesTheFifteenColumnsInOrder)
{
    // The names are on the second line, so reading starts just behind the first line feed. They
    // are split by hand because the parser would trim them; here a stray blank or carriage return
    // makes the comparison fail.
    const std::size_t start = m_raw.find('\n') + 1;
    std::string header = m_raw.substr(start, m_raw.find('\n', start) - start);
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = header.find('\t', from);
        names.push_back(header.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) {
            break;
        }
        from = tab + 1;
    }
    EXPECT_EQ(names, COLUMNS);
}

TEST_F(LanguageContent, EveryRowIsFullyTranslatedAndKeepsItsMarkup)
{
    std::size_t lineNo = 2;
    for (const auto& [key, row] : m_table) {
        ++lineNo;
        SCOPED_TRACE(key);
        // The parser trims the cell but keeps the key as written, so the two differ when the key
        // has blanks around it.
        EXPECT_EQ(row.at("Key"), key) << "the key must be written without surrounding blanks";
        const std::vector<std::string> expected = Tokens(key);
        for (const std::string& column : COLUMNS) {
            const std::string& cell = row.at(column);
            EXPECT_FALSE(cell.empty()) << column << " is empty";
            EXPECT_EQ(Tokens(cell), expected) << column << " lost or added a placeholder, tag or line break: " << cell;
        }
    }
    // Every content line became a row: none was rejected or a duplicate.
    const auto lines = static_cast<std::size_t>(std::count(m_raw.begin(), m_raw.end(), '\n'));
    // The note line and the column names are the two lines that give no row, so 100 rows need 102
    // line feeds. The count also requires a line feed after the last row.
    EXPECT_EQ(m_table.size() + 2, lines);
}

TEST_F(LanguageContent, EveryTextTheScreensAskForHasARow)
{
    const std::vector<std::string> used = {
        // level labels, play caption and difficulty names
        "Level {0}", "Level", "Play", "Continue", "Normal", "Hard", "SuperHard", "Nightmare",
        // tips
        "No Ad Ready!", "Not AD Ready!", "There are currently no objects to prompt.", "No selectable targets available.",
        // continue panel
        "Refill your lives for free and keep playing!", "Watch an ad to refill your lives and keep playing!",
        // praise words
        "Great!", "Excellent!", "Unbelievable!", "Congratulations!", "Well Done!", "Fantastic!", "Amazing!",
        "Brilliant!", "Perfect!", "Magnificent!", "Great Job!", "Superb!", "Splendid!", "Outstanding!",
        "Exceptional!", "Remarkable!", "Stunning!", "Exemplary!", "Transcendent!",
        // reminders
        "New challenge ready! Come back and play now!", "Missed the fun? Return for your next challenge!",
        "Jump back in and enjoy the fun!", "Ready for fun? Come back and play!"};
    for (const std::string& key : used) {
        // The table is a sequence and has to be searched from the front. The match is exact, so
        // "No Ad Ready!" and "Not AD Ready!" each need a row of their own.
        const bool found = std::any_of(m_table.begin(), m_table.end(), [&](const auto& e) { return e.first == key; });
        EXPECT_TRUE(found) << "no row for " << key;
    }
}
