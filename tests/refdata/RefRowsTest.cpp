/*
 * Feeds small tables, written as strings, through the loader and checks the rows that come out and
 * the complaints that are logged. A probe row covers the column readers, and the shop, sign and
 * task rows cover enums, keys, row numbers and lookups. LoadRows is the common path: it empties
 * the row type's map, parses the text and fills the map again. The capture has to exist before the
 * call whose messages are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Data/D2TableMgr.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "support/LogCapture.h"

namespace {

// A row that reads every kind of column, to drive the readers through the loader.
class ProbeRow : public RefBase {
public:
    using KeyType = int;
    // This name turns up in the messages about bad cells, so the expected log texts below depend
    // on it.
    static constexpr std::string_view CLASS_NAME = "ProbeRow";

    ProbeRow() : RefBase(CLASS_NAME) {}
    std::string_view GetFirstKeyName() const override { return "Id"; }
    void LoadByLine(const D2Row& _value, int _line) override
    {
        // The base call comes first: the getters are given just a column name and need the row it
        // was handed.
        RefBase::LoadByLine(_value, _line);
        count = GetInt("Count");
        ratio = GetFloat("Ratio");
        big = GetDouble("Big");
        flag = GetBool("Flag");
        name = GetString("Name");
        steps = GetList<std::int32_t>("Steps");
        kinds = GetList<TaskType>("Kinds");
    }
    static RefCacheMap<int, ProbeRow>& cacheMap()
    {
        // Built on first use and kept until the process ends, so rows survive from one test to the
        // next unless cleared.
        static RefCacheMap<int, ProbeRow> map;
        return map;
    }

    // The numbers, the flag and the name start with values the readers do not fall back to. A
    // count of -1 after loading would mean that the column was not read, while 0 means that it was
    // read as empty, bad or missing.
    std::int32_t count = -1;
    float ratio = -1.0f;
    double big = -1.0;
    bool flag = true;
    std::string name = "unset";
    std::vector<std::int32_t> steps;
    std::vector<TaskType> kinds;
};

template <class R>
void LoadRows(const std::string& text)
{
    // Without this, rows from the previous case would stay in the map and could satisfy a lookup.
    R::cacheMap().Clear();
    const D2Table table = D2TableMgr::LoadTableByText("t", text, 2, 3);
    D2TableMgr::LoadByTable<R>(table, "t");
}

// The cells in the cases below must follow this column order.
const char* const PROBE_HEADER = "probe\nId\tCount\tRatio\tBig\tFlag\tName\tSteps\tKinds\n";

}  // namespace

TEST(RefRows, ColumnReadersParseOrFallBack)
{
    struct Case {
        const char* name;
        int id;
        // The seven cells after Id, joined by tabs; six tabs alone make seven empty cells.
        std::string fields;
        std::int32_t count;
        float ratio;
        double big;
        bool flag;
        std::string text;
        std::vector<std::int32_t> steps;
        std::vector<TaskType> kinds;
        // Part of a message that must be logged; when empty, the load has to pass without a
        // complaint.
        std::string logged;
    };
    // Names and booleans ignore case, and "05" reads as 5. Bad input is treated by kind: a number
    // that does not parse, such as "1,5", becomes 0 silently, a bad boolean becomes false with a
    // message, and a bad list piece is dropped with a message, so "1;x;4" gives 1 and 4.
    const std::vector<Case> cases = {
        {"well-formed values", 1, "05\t1.5\t-2.25e3\tTRUE\tab c\t1;2;3\tSignInDay;bestscore", 5, 1.5f, -2250.0, true,
         "ab c", {1, 2, 3}, {TaskType::SignInDay, TaskType::BestScore}, ""},
        {"empty values give defaults", 2, "\t\t\t\t\t\t", 0, 0.0f, 0.0, false, "", {}, {}, ""},
        {"unparsable numbers read 0 quietly", 3, "abc\t1,5\tx\tfalse\t\t\t", 0, 0.0f, 0.0, false, "", {}, {}, ""},
        {"a bad bool is logged", 4, "1\t0\t0\tyes\t\t\t", 1, 0.0f, 0.0, false, "", {}, {},
         "表\"ProbeRow\"：第3行第Flag列数据填写错误: yes"},
        {"bad list pieces are logged and left out", 5, "0\t0\t0\tfalse\t\t1;x;4\tGameTimes;Flying", 0, 0.0f, 0.0,
         false, "", {1, 4}, {TaskType::GameTimes}, "字符串转换失败,原字符串为1;x;4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LoadRows<ProbeRow>(std::string(PROBE_HEADER) + std::to_string(c.id) + "\t" + c.fields + "\n");
        const ProbeRow* row = ProbeRow::cacheMap().Find(c.id);
        // A fatal check, because the lines after it dereference the row.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->count, c.count);
        EXPECT_FLOAT_EQ(row->ratio, c.ratio);
        EXPECT_DOUBLE_EQ(row->big, c.big);
        EXPECT_EQ(row->flag, c.flag);
        EXPECT_EQ(row->name, c.text);
        EXPECT_EQ(row->steps, c.steps);
        EXPECT_EQ(row->kinds, c.kinds);
        if (c.logged.empty()) {
            EXPECT_TRUE(log.Problems().empty());
        } else {
            EXPECT_TRUE(log.Contains(c.logged)) << "expected a log with: " << c.logged;
        }
    }
}

TEST(RefRows, MissingColumnsAreLoggedAndTheRowKeepsDefaults)
{
    LogCapture log;
    LoadRows<ProbeRow>("probe\nId\tName\n8\tkept\n");
    const ProbeRow* row = ProbeRow::cacheMap().Find(8);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, "kept");
    // The reader ran and gave 0; the member's own start value is -1.
    EXPECT_EQ(row->count, 0);
    EXPECT_FALSE(row->flag);
    EXPECT_TRUE(row->steps.empty());
    // The message ends right after the colon, since there is no cell whose text it could quote.
    // The row is number 3, the first after the two header lines.
    for (const char* column : {"Count", "Ratio", "Big", "Flag", "Steps", "Kinds"}) {
        EXPECT_TRUE(log.Contains(std::string("表\"ProbeRow\"：第3行第") + column + "列数据填写错误: ")) << column;
    }
}

TEST(RefRows, ShopUnlockTypeIsReadByNameIgnoringCase)
{
    struct Case {
        const char* text;
        UnLockType expected;
        bool logged;
    };
    // An empty cell means None and is accepted quietly. An unknown name also gives None, but with
    // a message, and the rest of the row is still read.
    const std::vector<Case> cases = {
        {"gold", UnLockType::Gold, false},
        {"TASK", UnLockType::Task, false},
        {"None", UnLockType::None, false},
        {"", UnLockType::None, false},
        {"Silver", UnLockType::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        LoadRows<RefShop>(std::string("shop\nItemId\tUnLockType\tParam\tDesc\n7\t") + c.text + "\t500\tText {0}\n");
        const RefShop* row = RefShop::cacheMap().Find(7);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->UnLockType, c.expected);
        EXPECT_EQ(row->Param, 500);
        EXPECT_EQ(row->Desc, "Text {0}");
        EXPECT_EQ(log.Contains("字段名UnLockType:填写错误 UnLockType枚举不存在Silver这个值, 将返回一个默认值"), c.logged);
    }
}

TEST(RefRows, RowWithoutItsEnumColumnIsSkippedAndTheRestLoads)
{
    LogCapture log;
    // RewardType is missing here. Unlike a missing number or list column, which gives a default, a
    // missing enum column rejects the whole row, so both rows are reported and none is stored.
    LoadRows<RefSign>("sign\nDay\tRewardNum\n1\t50\n2\t80\n");
    EXPECT_TRUE(RefSign::cacheMap().empty());
    EXPECT_TRUE(log.Contains("t表第3行解析错误"));
    EXPECT_TRUE(log.Contains("t表第4行解析错误"));

    // Drops the sign errors, so that the last check sees just what the task table logged.
    log.Clear();
    LoadRows<RefTask>("task\nTaskId\tTaskType\tCondition\n1\tSignInDay\t3\n2\tGameTimes\t20\n");
    EXPECT_EQ(RefTask::cacheMap().size(), 2u);
    EXPECT_TRUE(log.Problems().empty());
}

TEST(RefRows, KeysThatConvertToTheSameNumberReplaceTheEarlierRowInPlace)
{
    LogCapture log;
    // Four rows give three entries. "05" and "5" both convert to key 5, so the second replaces the
    // first where it stands, and "x" becomes key 0. The Param values therefore go from 10, 0, 20,
    // 1 to 20, 0, 1.
    LoadRows<RefShop>("shop\nItemId\tUnLockType\tParam\tDesc\n05\tGold\t10\tfirst\n9\tNone\t0\tother\n"
                      "5\tTask\t20\tsecond\nx\tNone\t1\tzero\n");
    ASSERT_EQ(RefShop::cacheMap().size(), 3u);
    const RefShop* five = RefShop::cacheMap().Find(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->Desc, "second");
    EXPECT_EQ(five->UnLockType, UnLockType::Task);
    // The replacing row takes the place of the first one, so enumeration keeps first-appearance order.
    std::vector<int> order;
    for (const RefShop& row : RefShop::cacheMap()) {
        order.push_back(row.Param);
    }
    EXPECT_EQ(order, (std::vector<int>{20, 0, 1}));
    // A key that does not parse converts to 0.
    ASSERT_NE(RefShop::cacheMap().Find(0), nullptr);
    EXPECT_EQ(RefShop::cacheMap().Find(0)->Desc, "zero");
    EXPECT_TRUE(log.Problems().empty());
}

TEST(RefRows, RowCounterCountsParsedRowsFromThree)
{
    LogCapture log;
    // Rejected and blank lines do not advance the counter: it numbers the rows that reached the loader.
    LoadRows<RefSign>("sign\nDay\tRewardType\tRewardNum\n\n1\tCoin\t5\n2\n   \n3\tCoin\t5\n");
    EXPECT_EQ(RefSign::cacheMap().size(), 2u);
    // Without RewardType the rows that reach the loader fail and report their number. "1" is row 3
    // and "3" is row 4; had the short line between them been counted, the last would be reported
    // as row 5.
    LoadRows<RefSign>("sign\nDay\tRewardNum\n1\t5\n2\n3\t5\n");
    EXPECT_TRUE(log.Contains("t表第3行解析错误"));
    EXPECT_TRUE(log.Contains("t表第4行解析错误"));
    EXPECT_FALSE(log.Contains("t表第5行解析错误"));
}

TEST(RefRows, LookupOfAnAbsentKeyLogsAndGivesNothing)
{
    LoadRows<RefShop>("shop\nItemId\tUnLockType\tParam\tDesc\n1\tNone\t0\tx\n");
    LoadRows<RefSign>("sign\nDay\tRewardType\tRewardNum\n1\tCoin\t50\n");
    LoadRows<RefTask>("task\nTaskId\tTaskType\tCondition\n1\tNothing\t0\n");
    // Opened after the loads, so it holds messages from the lookups alone.
    LogCapture log;
    EXPECT_NE(RefShop::GetRef(1), nullptr);
    EXPECT_EQ(RefShop::GetRef(9), nullptr);
    EXPECT_EQ(RefSign::GetRef(8), nullptr);
    EXPECT_EQ(RefTask::GetRef(7), nullptr);
    EXPECT_TRUE(log.Contains("error RefShop key:9"));
    EXPECT_TRUE(log.Contains("error RefSign key:8"));
    EXPECT_TRUE(log.Contains("error RefTask key:7"));
    EXPECT_EQ(RefSign::GetRef(1)->RewardNum, 50);
}

TEST(RefRows, ParseValueHandlesEveryColumnType)
{
    LogCapture log;
    // Empty text is a valid value and gives the type's default, while text that cannot be
    // converted gives no value at all. Spaces around numbers and booleans are ignored.
    EXPECT_EQ(RefBase::ParseValue<std::string>(""), std::string());
    EXPECT_EQ(RefBase::ParseValue<std::int32_t>(""), 0);
    EXPECT_EQ(RefBase::ParseValue<float>(" 0 "), 0.0f);
    EXPECT_EQ(RefBase::ParseValue<std::int64_t>("9000000000"), 9000000000LL);
    EXPECT_EQ(RefBase::ParseValue<bool>(" True "), true);
    EXPECT_EQ(RefBase::ParseValue<RewardType>("item"), RewardType::Item);
    // Has to come before the failing calls, as the capture keeps adding up.
    EXPECT_TRUE(log.Problems().empty());
    // The largest 32-bit int is 2147483647, so this number fits the 64-bit type above but not this
    // one.
    EXPECT_EQ(RefBase::ParseValue<std::int32_t>("9000000000"), std::nullopt);
    EXPECT_TRUE(log.Contains("ParseValue type:int, value:9000000000, failed:"));
    EXPECT_EQ(RefBase::ParseValue<RewardType>("Gem"), std::nullopt);
    EXPECT_TRUE(log.Contains("ParseValue type:RewardType, value:Gem"));
    // Called without a row: the text and the separator are passed in directly.
    EXPECT_TRUE(RefBase::GetList<std::int32_t>("", ';').empty());
    EXPECT_TRUE(log.Contains("：为空"));
}
