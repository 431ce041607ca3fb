/*
 * Runs the table manager against the real row classes, first with scratch files and then with the
 * shipped tables. The row maps are shared by the whole process, so the tests clear them before
 * loading and again at the end. A log capture is opened before the load, because order, row counts
 * and failures are checked through the logged lines as well as through the maps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Data/RefDataMgr.h"
#include "Data/RefLanguage.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "Data/RefUnits.h"
#include "engine/res/Resources.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

namespace fs = std::filesystem;

namespace {

// The tables of a test, under a scratch assets folder.
class ScratchAssets : public TempAssets {
public:
    // Hides the base method of the same name: "shop" becomes refdata/shop.txt under the scratch
    // folder.
    void Write(const std::string& name, const std::string& text) const
    {
        TempAssets::Write("refdata/" + name + ".txt", text);
    }
};

}  // namespace

TEST(RefDataMgr, MissingTableLeavesItEmptyAndTheOthersLoad)
{
    ScratchAssets assets;
    // The first line is a title and the second names the columns, so this table has one row. No
    // units file is written, which is the case under test.
    assets.Write("language", "l\nKey\tCN\nPlay\t开始\n");
    assets.Write("shop", "s\nItemId\tUnLockType\tParam\tDesc\n1\tGold\t500\tx\n");
    assets.Write("sign", "s\nDay\tRewardType\tRewardNum\n1\tCoin\t50\n2\tCoin\t80\n");
    assets.Write("task", "t\nTaskId\tTaskType\tCondition\n1\tSignInDay\t3\n");
    // Rows left by an earlier test would otherwise make the sizes below wrong.
    RefDataMgr::Instance().Clear();

    LogCapture log;
    RefDataMgr::Instance().InitBasic();
    EXPECT_TRUE(RefUnits::cacheMap().empty());
    EXPECT_TRUE(log.Contains("Failed Load_RefData from refdata/units"));
    EXPECT_TRUE(log.Contains("LoadTable:<units> end !!! cnt:0"));
    EXPECT_EQ(RefLanguage::cacheMap().size(), 1u);
    EXPECT_EQ(RefShop::cacheMap().size(), 1u);
    EXPECT_EQ(RefSign::cacheMap().size(), 2u);
    EXPECT_EQ(RefTask::cacheMap().size(), 1u);
    EXPECT_TRUE(log.Contains("LoadTable:<sign> end !!! cnt:2"));
    EXPECT_EQ(RefDataMgr::PendingCount(), 0);

    // The tables load in a fixed order: language, units, shop, sign, task.
    std::vector<std::string> starts;
    for (const auto& line : log.Lines()) {
        // rfind from position 0 is a prefix test. The second condition leaves out the "end" lines,
        // which share that prefix.
        if (line.text.rfind("LoadTable:<", 0) == 0 && line.text.find("start") != std::string::npos) {
            starts.push_back(line.text);
        }
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"LoadTable:<language> start ...", "LoadTable:<units> start ...",
                                                "LoadTable:<shop> start ...", "LoadTable:<sign> start ...",
                                                "LoadTable:<task> start ..."}));
    RefDataMgr::Instance().Clear();
}

TEST(RefDataMgr, InitRoutineLoadsShopSignAndTaskOnly)
{
    RefDataMgr::Instance().Clear();
    LogCapture log;
    eng::Routine routine = RefDataMgr::Instance().Init();
    // Loads are synchronous, so nothing is pending and the routine runs to its end in one step.
    auto handle = routine.Release();
    handle.resume();
    EXPECT_TRUE(handle.done());
    handle.destroy();
    EXPECT_TRUE(log.Contains("RefDataMgr Init Start!!!"));
    EXPECT_TRUE(log.Contains("RefDataMgr Init End!!!"));
    EXPECT_FALSE(RefShop::cacheMap().empty());
    EXPECT_FALSE(RefSign::cacheMap().empty());
    EXPECT_FALSE(RefTask::cacheMap().empty());
    // Language and units come in through InitBasic, so after Init alone they stay as empty as
    // Clear left them.
    EXPECT_TRUE(RefLanguage::cacheMap().empty());
    EXPECT_TRUE(RefUnits::cacheMap().empty());
    RefDataMgr::Instance().Clear();
}

// The shipped tables: they load without a single complaint and hang together.
TEST(RefDataMgr, ShippedTablesLoadCleanlyAndAgree)
{
    RefDataMgr::Instance().Clear();
    LogCapture log;
    RefDataMgr::Instance().InitBasic();
    // The text after << is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();

    ASSERT_GE(RefUnits::cacheMap().size(), 4u);
    EXPECT_EQ(RefUnits::GetRef(0)->Part, "K");
    EXPECT_EQ(RefUnits::GetRef(3)->Part, "T");

    ASSERT_EQ(RefSign::cacheMap().size(), 7u);
    // Days must run 1 to 7 in file order, since day is raised before it is compared. Starting
    // lastReward at 0 makes the first reward positive, and an equal reward on the next day fails
    // too.
    int day = 0;
    int lastReward = 0;
    for (const RefSign& sign : RefSign::cacheMap()) {
        EXPECT_EQ(sign.Day, ++day);
        EXPECT_GT(sign.RewardNum, lastReward) << "the ladder grows, day " << sign.Day;
        lastReward = sign.RewardNum;
    }

    std::set<TaskType> types;
    for (const RefTask& task : RefTask::cacheMap()) {
        types.insert(task.TaskType);
        EXPECT_GE(task.Condition, 0);
    }
    // Adding a member to TaskType without a task that uses it fails here.
    for (const auto& [name, type] : EnumMembers(TaskType{})) {
        EXPECT_TRUE(types.contains(type)) << "no task of type " << name;
    }

    EXPECT_GE(RefShop::cacheMap().size(), 12u);
    for (const RefShop& item : RefShop::cacheMap()) {
        SCOPED_TRACE(item.ItemId);
        // The meaning of Param depends on the unlock type: for Task it is the key of a task row,
        // for Gold an amount above 0.
        if (item.UnLockType == UnLockType::Task) {
            EXPECT_NE(RefTask::cacheMap().Find(item.Param), nullptr) << "the item names a task that does not exist";
        }
        if (item.UnLockType == UnLockType::Gold) {
            EXPECT_GT(item.Param, 0);
        }
        // Both sides are booleans that must agree: an item with an unlock condition needs {0} in
        // its text, and one of type None must not have it.
        EXPECT_EQ(item.Desc.find("{0}") != std::string::npos, item.UnLockType != UnLockType::None);
        EXPECT_NE(RefLanguage::cacheMap().Find(item.Desc), nullptr) << "no translation for " << item.Desc;
    }
    RefDataMgr::Instance().Clear();
}
