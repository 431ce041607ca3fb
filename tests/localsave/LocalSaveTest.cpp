/*
 * Pins down how saved values are written as text and read back, and what a reader returns when the
 * stored text is absent or malformed. Typed setters write to the preference store, and the tests
 * inspect the same key through eng::Prefs or GetString to see the raw form. The later tests cover
 * the JSON wrappers: Serialization, with target for lists and keys and values for dictionaries,
 * and JsonUtilityArrays, with Items. The store is shared, so the fixture empties it before each of
 * its tests.
 */
#include "Data/LocalSave.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "Data/JsonUtilityArrays.h"
#include "Data/Serialization.h"
#include "engine/store/Prefs.h"

namespace {

class LocalSaveTest : public ::testing::Test {
protected:
    void SetUp() override { LocalSave::DeleteAll(); }
};

// Counters keyed by member name, the way the task counters are.
enum class Counter { Login = 0, PassLevel = 1 };
// The tests expect a Counter key to land under exactly this text, so SetInt(Counter::Login, 3) is
// readable as "Login".
std::string_view ToString(Counter counter) { return counter == Counter::Login ? "Login" : "PassLevel"; }

struct Record {
    int id = 0;
    std::string name;
    bool operator==(const Record&) const = default;
};
// Defines to_json and from_json for Record with the member names as JSON keys. It has to sit in
// Record's namespace so that the library finds them by argument-dependent lookup.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, id, name)

// A locale that writes and reads numbers with a decimal comma, as some devices do.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Swaps the process-wide locale for the life of the object and restores it even when an assertion
// leaves the test early.
class GlobalLocale {
public:
    explicit GlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

}  // namespace

TEST_F(LocalSaveTest, BooleanIsTrueOnlyForAStoredOne)
{
    struct Case {
        std::int32_t stored;
        bool read;
    };
    // The default passed is true, so a false result for 0, 2 and -1 can only come from the stored
    // number.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        eng::Prefs::SetInt("flag", c.stored);
        EXPECT_EQ(LocalSave::GetBool("flag", true), c.read) << c.stored;
    }
    EXPECT_TRUE(LocalSave::GetBool("absent", true));
    EXPECT_FALSE(LocalSave::GetBool("absent", false));

    LocalSave::SetBool("flag", true);
    EXPECT_EQ(eng::Prefs::GetInt("flag"), 1);
    LocalSave::SetBool("flag", false);
    // Reading with default 5 tells a stored 0 from a missing key.
    EXPECT_EQ(eng::Prefs::GetInt("flag", 5), 0);
}

TEST_F(LocalSaveTest, LongReadsBackExactlyFromDecimalText)
{
    // 2^53 + 1 is the first positive integer a double cannot hold; a detour through double would
    // return 9007199254740992.
    const std::int64_t above53 = (std::int64_t{1} << 53) + 1;
    for (const std::int64_t v : {above53, std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0}}) {
        LocalSave::SetLong("Gold", v);
        EXPECT_EQ(LocalSave::GetLong("Gold", 42), v);
    }
    LocalSave::SetLong("Gold", above53);
    EXPECT_EQ(LocalSave::GetString("Gold"), "9007199254740993");
}

TEST_F(LocalSaveTest, DoubleReadsBackEqualWhateverTheLocale)
{
    const GlobalLocale comma(std::locale(std::locale::classic(), new CommaDecimals));  // the locale owns the facet
    // These stress the text form: 0.1 + 0.2 needs 17 significant digits, 5e-324 is the smallest
    // positive double, and the last value is infinite.
    const std::vector<double> values{0.1 + 0.2,
                                     1e-300,
                                     5e-324,
                                     -0.0,
                                     123456.789,
                                     1e16,
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        LocalSave::SetDouble("Gold", v);
        const double back = LocalSave::GetDouble("Gold", 42.0);
        EXPECT_EQ(back, v) << LocalSave::GetString("Gold");
        // -0.0 == 0.0 holds, so the comparison above would miss a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    LocalSave::SetDouble("Gold", 0.1 + 0.2);
    EXPECT_EQ(LocalSave::GetString("Gold"), "0.30000000000000004");
    LocalSave::SetDouble("Gold", 2.5);
    EXPECT_EQ(LocalSave::GetString("Gold"), "2.5");
}

TEST_F(LocalSaveTest, UnreadableNumberTextGivesTheDefault)
{
    // Text must be a number from first to last character: "12abc" does not become 12, and a
    // leading or trailing blank is enough to refuse it.
    const std::vector<std::string> texts{"abc", "", "12abc", "1,5", " 12", "12 ", "0x10", "1e"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        LocalSave::SetString("n", text);
        // A new capture for each text keeps an earlier error from satisfying the check.
        const LogCapture log;
        EXPECT_EQ(LocalSave::GetLong("n", 7), 7);
        EXPECT_EQ(LocalSave::GetDouble("n", 2.5), 2.5);
        EXPECT_TRUE(log.HasError("\"n\"")) << log.Text();
        EXPECT_EQ(LocalSave::GetString("n"), text) << "the stored text is left alone";
    }
    LocalSave::SetString("n", "99999999999999999999");  // beyond 64 bits
    EXPECT_EQ(LocalSave::GetLong("n", 7), 7);
    LocalSave::SetInt("n", 3);  // another kind
    EXPECT_EQ(LocalSave::GetLong("n", 7), 7);
    EXPECT_EQ(LocalSave::GetLong("absent", 7), 7);
    EXPECT_EQ(LocalSave::GetDouble("absent", 2.5), 2.5);
}

TEST_F(LocalSaveTest, ObjectKeysAreTheMemberNames)
{
    LocalSave::SetInt(Counter::Login, 3);
    // 2^40 does not fit in 32 bits, so a setter or getter that narrowed the value would fail.
    LocalSave::SetLong(Counter::PassLevel, std::int64_t{1} << 40);
    EXPECT_EQ(LocalSave::GetInt("Login"), 3);
    EXPECT_EQ(LocalSave::GetInt(Counter::Login), 3);
    EXPECT_EQ(LocalSave::GetLong("PassLevel"), std::int64_t{1} << 40);

    // Login already holds an int; the double replaces it under the same key.
    LocalSave::SetDouble(Counter::Login, 0.5);
    EXPECT_EQ(LocalSave::GetDouble(Counter::Login), 0.5);
    EXPECT_EQ(LocalSave::GetString("Login"), "0.5");
}

TEST_F(LocalSaveTest, ListsAreStoredUnderTarget)
{
    LocalSave::SetList<int>("ids", {1, 2, 3});
    EXPECT_EQ(LocalSave::GetString("ids"), R"({"target":[1,2,3]})");
    EXPECT_EQ(LocalSave::GetList<int>("ids"), (std::vector<int>{1, 2, 3}));

    // The quote and the ü check that text is escaped and decoded without loss.
    const std::vector<Record> records{{1, "first"}, {2, "quote \" and ü"}};
    LocalSave::SetList("records", records);
    EXPECT_EQ(LocalSave::GetList<Record>("records"), records);

    const std::vector<std::int64_t> big{(std::int64_t{1} << 53) + 1};
    LocalSave::SetList("big", big);
    EXPECT_EQ(LocalSave::GetList<std::int64_t>("big"), big);
}

TEST_F(LocalSaveTest, AbsentOrUnreadableListIsEmpty)
{
    struct Case {
        const char* stored;  // nullptr: never written
        bool logged;
    };
    // Empty text, a missing target and a null target count as an empty list and stay silent;
    // broken JSON or a wrong type is logged. In [1,"a"] the good first element is not kept either.
    const std::vector<Case> cases{
        {nullptr, false},          {"", false},
        {"{}", false},             {R"({"target":null})", false},
        {"not json", true},        {"[1,2]", true},
        {R"({"target":"x"})", true}, {R"({"target":[1,"a"]})", true},
        {R"({"target":[1,2)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        LocalSave::DeleteAll();
        if (c.stored) {
            LocalSave::SetString("ids", c.stored);
        }
        const LogCapture log;
        EXPECT_TRUE(LocalSave::GetList<int>("ids").empty());
        EXPECT_EQ(log.HasError("\"ids\""), c.logged) << log.Text();
        if (c.stored) {
            EXPECT_EQ(LocalSave::GetString("ids"), c.stored);
        }
    }
}

TEST(Serialization, DictionaryIsTwoAlignedLists)
{
    // The map sorts its keys, so {2,"b"},{1,"a"} comes out as 1,2 with "a","b"; a key and its
    // value share one index.
    const Serialization<int, std::string> written(std::map<int, std::string>{{2, "b"}, {1, "a"}});
    EXPECT_EQ(written.ToJson(), R"({"keys":[1,2],"values":["a","b"]})");

    // Key 3 has no partner in values and is dropped, so the shorter list sets the number of
    // entries.
    const auto shorter = Serialization<int, std::string>::FromJson(R"({"keys":[1,2,3],"values":["a","b"]})");
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->ToDictionary(), (std::map<int, std::string>{{1, "a"}, {2, "b"}}));

    const auto noKeys = Serialization<int, std::string>::FromJson(R"({"values":["a"]})");
    ASSERT_TRUE(noKeys);
    EXPECT_TRUE(noKeys->ToDictionary().empty());
}

TEST(Serialization, DictionaryWithARepeatedKeyFailsToRebuild)
{
    const LogCapture log;
    // The extra parentheses are needed: without them the macro would split its argument at the
    // comma in <int, std::string>.
    EXPECT_FALSE((Serialization<int, std::string>::FromJson(R"({"keys":[1,1],"values":["a","b"]})")));
    EXPECT_TRUE(log.HasError("repeated")) << log.Text();
}

TEST(Serialization, ListRoundTripsThroughItsText)
{
    const Serialization<std::string> written(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(written.ToJson(), R"({"target":["a","b"]})");
    const auto back = Serialization<std::string>::FromJson(written.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToList(), (std::vector<std::string>{"a", "b"}));
}

TEST(JsonUtilityArrays, ArrayIsWrappedInItems)
{
    const std::vector<Record> records{{1, "a"}, {2, "b"}};
    EXPECT_EQ(JsonUtilityArrays<int>::ToJson({1, 2}), R"({"Items":[1,2]})");
    const std::string pretty = JsonUtilityArrays<Record>::ToJson(records, true);
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(JsonUtilityArrays<Record>::FromJson(pretty), records);
    EXPECT_EQ(JsonUtilityArrays<Record>::FromJson(JsonUtilityArrays<Record>::ToJson(records)), records);

    // A missing Items is a valid empty array, while cut-off text or a bare array gives no value at
    // all.
    EXPECT_EQ(JsonUtilityArrays<int>::FromJson("{}"), std::vector<int>{});
    const LogCapture log;
    EXPECT_FALSE(JsonUtilityArrays<int>::FromJson(R"({"Items":[1,)"));
    EXPECT_FALSE(JsonUtilityArrays<int>::FromJson("[1,2]"));
    EXPECT_TRUE(log.HasError("Items JSON")) << log.Text();
}
