/*
 * Gives the shop, sign-in and task tests a known start: three small tables held as text, a date
 * the test can move, and an initialised wallet. SetUp loads the tables through D2TableMgr into the
 * RefSign, RefTask and RefShop caches before anything reads them; the tests then call Init on the
 * shop, sign and task managers themselves. Those managers are singletons, so TearDown undoes what
 * a test left in them before the base fixture finishes.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Data/D2TableMgr.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "MetaTestSupport.h"
#include "support/BusLog.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/ShopItemState.h"
#include "Meta/ShopMgr.h"
#include "Meta/SignMgr.h"
#include "Meta/TaskMgr.h"
#include "Meta/TaskType.h"

// Task types by name, item states by number, in the messages the tests read back.
inline const bool PLAYER_META_ENUM_NAMES = [] {
    BusLog::EnumNames()["TaskType"] = [](const SendValue& v) { return std::string(ToString(v.AsEnum<TaskType>())); };
    BusLog::EnumNames()["ShopItemState"] = [](const SendValue& v) {
        return fmt::to_string(static_cast<int>(v.AsEnum<ShopItemState>()));
    };
    return true;
}();

// A first run with small sign-in, task and shop tables of its own; the managers' bus listeners are removed
// after each test.
class PlayerMetaTest : public MetaTest {
protected:
    using Date = SignMgr::Date;

    void SetUp() override
    {
        MetaTest::SetUp();
        LoadTables(SIGN_TABLE, TASK_TABLE, SHOP_TABLE);
        SetToday({2025, 3, 14});
        CurrencyMgr::Instance().Init();
    }
    void TearDown() override
    {
        TaskMgr::Instance().Clear();
        ShopMgr::Instance().Clear();
        // The source set by SetToday captures this fixture, so it must not outlive the test.
        SignMgr::Instance().SetTodaySource(nullptr);
        MetaTest::TearDown();
    }

    static void LoadTables(const std::string& sign, const std::string& task, const std::string& shop)
    {
        // The caches are static and outlast a test, so old rows go before new ones are loaded.
        RefSign::cacheMap().Clear();
        RefTask::cacheMap().Clear();
        RefShop::cacheMap().Clear();
        D2TableMgr::LoadByTable<RefSign>(D2TableMgr::LoadTableByText("sign", sign, 2, 3), "sign");
        D2TableMgr::LoadByTable<RefTask>(D2TableMgr::LoadTableByText("task", task, 2, 3), "task");
        D2TableMgr::LoadByTable<RefShop>(D2TableMgr::LoadTableByText("shop", shop, 2, 3), "shop");
    }

    void SetToday(Date date)
    {
        today = date;
        SignMgr::Instance().SetTodaySource([this] { return today; });
    }
    void NextDay() { SetToday(SignMgr::AddDays(today, 1)); }

    // Seven days; days 3 and 6 are item rewards, which pay gold all the same.
    static constexpr const char* SIGN_TABLE =
        "sign\nDay\tRewardType\tRewardNum\n"
        "1\tCoin\t50\n2\tCoin\t80\n3\tItem\t120\n4\tCoin\t160\n5\tCoin\t220\n6\tItem\t300\n7\tCoin\t500\n";
    // Tasks 3 and 7 share one counter, and task 30 has a condition of 0.
    static constexpr const char* TASK_TABLE =
        "task\nTaskId\tTaskType\tCondition\n"
        "3\tSignInDay\t3\n7\tSignInDay\t7\n20\tBestScore\t100\n30\tNothing\t0\n";
    // Items 3 and 4 name the same task; item 5 names task 99, which TASK_TABLE lacks.
    static constexpr const char* SHOP_TABLE =
        "shop\nItemId\tUnLockType\tParam\tDesc\n"
        "1\tNone\t0\tAvailable from the start\n"
        "2\tGold\t500\tCollect {0} gold to unlock\n"
        "3\tTask\t3\tSign in for {0} days to unlock\n"
        "4\tTask\t3\tSign in for {0} days to unlock\n"
        "5\tTask\t99\tSign in for {0} days to unlock\n";

    Date today;
};
