/*
 * Checks how a text key becomes the text shown: first the lookup in a given language, then the
 * lookup through the current language source, and last the filling of placeholders. The fixture
 * loads a three-row table from a string, with gaps that bring out the fallbacks, and drops the
 * language source after each test. The formatting test needs no table and so runs without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Data/D2TableMgr.h"
#include "Data/RefLanguage.h"
#include "support/LogCapture.h"

namespace {

class RefLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RefLanguage::cacheMap().Clear();
        // Columns: Key CN DE ES FR ID IT JA KO PT RU TH TR VI ZH_TW.
        const std::string text =
            "texts\n"
            "Key\tCN\tDE\tES\tFR\tID\tIT\tJA\tKO\tPT\tRU\tTH\tTR\tVI\tZH_TW\n"
            "Play\t开始\tSpielen\tJugar\tJouer\tMain\tGioca\t\t플레이\tJogar\tИграть\tเล่น\tOyna\tChơi\t開始\n"
            "Level {0}\t第{0}关\tLevel {0}\tNivel {0}\tNiveau {0}\tLevel {0}\tLivello {0}\tレベル{0}\t레벨 {0}\tNível {0}"
            "\tУровень {0}\tด่าน {0}\tSeviye {0}\tMàn {0}\t第{0}關\n"
            "One\\nTwo\tA\\nB\tC\\nD\t\t\t\t\t\t\t\t\t\t\t\t\n";
        D2TableMgr::LoadByTable<RefLanguage>(D2TableMgr::LoadTableByText("language", text, 2, 3), "language");
    }
    // A source set by a test may refer to that test's local variables, so it must not outlive the
    // test.
    void TearDown() override { RefLanguage::SetLanguageSource(nullptr); }
};

}  // namespace

TEST_F(RefLanguageTest, LookupFallsBackToTheKey)
{
    struct Case {
        const char* name;
        std::string key;
        SystemLanguage language;
        std::string expected;
    };
    // There are two ways to end up with the key. English and languages without a column read the
    // key column, where the escaped break is converted. An empty cell or an absent row returns the
    // key as it was passed, so "One\\nTwo" keeps its backslash in Spanish but gets a line feed in
    // English.
    const std::vector<Case> cases = {
        {"a translated cell", "Play", SystemLanguage::German, "Spielen"},
        {"simplified Chinese", "Play", SystemLanguage::ChineseSimplified, "开始"},
        {"traditional Chinese", "Play", SystemLanguage::ChineseTraditional, "開始"},
        {"English reads the key column", "Play", SystemLanguage::English, "Play"},
        {"a language without a column reads the key", "Play", SystemLanguage::Dutch, "Play"},
        {"generic Chinese has no column of its own", "Play", SystemLanguage::Chinese, "Play"},
        {"a number outside the list reads the key", "Play", static_cast<SystemLanguage>(99), "Play"},
        {"an empty cell gives the key", "Play", SystemLanguage::Japanese, "Play"},
        {"a key without a row gives the key", "Quit", SystemLanguage::French, "Quit"},
        {"an empty key gives nothing", "", SystemLanguage::French, ""},
        {"an escaped line break becomes a line feed", "One\\nTwo", SystemLanguage::ChineseSimplified, "A\nB"},
        {"the English key breaks its lines too", "One\\nTwo", SystemLanguage::English, "One\nTwo"},
        {"an empty cell gives the key unchanged", "One\\nTwo", SystemLanguage::Spanish, "One\\nTwo"},
        {"an absent key is not rewritten", "A\\nB", SystemLanguage::English, "A\\nB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefLanguage::GetValueIn(c.key, c.language), c.expected);
    }
}

TEST_F(RefLanguageTest, GetValueFollowsTheCurrentLanguage)
{
    // No source has been set yet, and the key's own text comes back.
    EXPECT_EQ(RefLanguage::GetValue("Play"), "Play");
    SystemLanguage current = SystemLanguage::Korean;
    // The lambda holds a reference, so assigning to current is enough to switch the language. The
    // source has to be asked at each lookup for the Thai check to pass.
    RefLanguage::SetLanguageSource([&] { return current; });
    EXPECT_EQ(RefLanguage::GetValue("Play", true), "플레이");
    current = SystemLanguage::Thai;
    EXPECT_EQ(RefLanguage::GetValue("Play"), "เล่น");
}

TEST_F(RefLanguageTest, GetValueParamFormatsOnlyWithArguments)
{
    RefLanguage::SetLanguageSource([] { return SystemLanguage::French; });
    const std::vector<std::string> seven{"7"};
    // The translation is looked up before the arguments go in. Without arguments the placeholder
    // stays, and a key without a row serves as the pattern itself.
    EXPECT_EQ(RefLanguage::GetValueParam("Level {0}", seven), "Niveau 7");
    EXPECT_EQ(RefLanguage::GetValueParam("Level {0}", {}), "Niveau {0}");
    EXPECT_EQ(RefLanguage::GetValueParam("Day {0}", seven), "Day 7");
}

TEST(RefLanguageFormat, CompositeFormatting)
{
    struct Case {
        std::string pattern;
        std::vector<std::string> args;
        std::string expected;
        bool logged;
    };
    // Doubled braces give literal ones, so "{{0}} is {0}" with 7 becomes "{0} is 7". Width and
    // format parts are accepted without effect: {0:D2} gives 5, not 05. A pattern with a bad
    // index, name or brace comes back whole, and that is logged.
    const std::vector<Case> cases = {
        {"{0}/{1}", {"3", "10"}, "3/10", false},
        {"{1} before {0}", {"a", "b"}, "b before a", false},
        {"{0}{0}", {"x"}, "xx", false},
        {"{{0}} is {0}", {"7"}, "{0} is 7", false},
        {"<color=#00FF00>{0}</color>/{1}", {"5", "9"}, "<color=#00FF00>5</color>/9", false},
        {"{0:D2} and {0,4}", {"5"}, "5 and 5", false},
        {"{2}", {"a"}, "{2}", true},
        {"{x}", {"a"}, "{x}", true},
        {"open {0", {"a"}, "open {0", true},
        {"close }", {"a"}, "close }", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A fresh capture per case keeps an earlier case's message from counting for this one.
        LogCapture log;
        EXPECT_EQ(RefLanguage::Format(c.pattern, c.args), c.expected);
        EXPECT_EQ(!log.Problems().empty(), c.logged);
    }
}
