/*
 * Checks how shop items are unlocked, by gold held or by a completed task, and how one is chosen
 * for use. A request starts at the item or at ShopMgr, and its results are read from the item's
 * state, from the order of bus messages, from the save and from the error log. The shop is
 * initialised first in each test; TaskMgr is started only where a task has to complete.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerMetaFixture.h"

using Lines = std::vector<std::string>;

namespace {

// Looks the item up on each use, so the tests hold no reference across a second shop.Init().
ShopItemInfo& Item(int id)
{
    ShopItemInfo* item = ShopMgr::Instance().GetItemInfo(id);
    EXPECT_NE(item, nullptr) << id;
    return *item;
}

}  // namespace

TEST_F(PlayerMetaTest, AGoldItemUnlocksWithoutSpendingAndStaysUnlocked)
{
    ShopMgr& shop = ShopMgr::Instance();
    CurrencyMgr& wallet = CurrencyMgr::Instance();
    shop.Init();
    // Half a coin short of 500: the amount held is shown in red with its fraction, and the unlock
    // fails.
    wallet.SetGold(499.5);
    EXPECT_EQ(Item(2).GetProgress(), "<color=#FF0000>499.5</color>/500");
    EXPECT_EQ(Item(2).TryUnLockItem(), UnLockItemResult::Fail);
    EXPECT_EQ(Item(2).itemState(), ShopItemState::Lock);

    wallet.AddCoins(0.5);
    EXPECT_EQ(Item(2).GetProgress(), "<color=#00FF00>500</color>/500");
    // Opened after AddCoins, so a GoldChange in the log could come only from the unlock itself.
    BusLog log({SendType::TryUnLockItem, SendType::UnLockItemSuccess, SendType::GoldChange});
    EXPECT_EQ(Item(2).TryUnLockItem(), UnLockItemResult::Success);
    // The shop hears TryUnLockItem before the log does and unlocks within it; no gold is taken.
    EXPECT_EQ(log.Lines(), (Lines{"UnLockItemSuccess(1)", "TryUnLockItem(2)"}));
    EXPECT_EQ(wallet.Gold(), 500.0);
    EXPECT_EQ(Item(2).itemState(), ShopItemState::CanUse);
    // An item already open answers Unlocked, not Success, so a caller can tell a repeat from a
    // first unlock.
    EXPECT_EQ(Item(2).TryUnLockItem(), UnLockItemResult::Unlocked);

    // Gold is now far below the price, yet the item is still open after Init: the unlock is read
    // from the save and not worked out again from the wallet.
    wallet.SetGold(3);
    shop.Init();
    EXPECT_EQ(Item(2).itemState(), ShopItemState::CanUse);
    EXPECT_TRUE(Item(2).HasNewItem());
    EXPECT_TRUE(shop.HasNewItem());
}

TEST_F(PlayerMetaTest, ATaskUnlocksEveryItemThatNamesItAgainAndAgain)
{
    ShopMgr& shop = ShopMgr::Instance();
    shop.Init();
    TaskMgr::Instance().Init();
    EXPECT_EQ(Item(3).GetDesc(), "Sign in for 3 days to unlock");
    EXPECT_EQ(Item(3).GetProgress(), "<color=#FF0000>0</color>/3");

    BusLog log({SendType::UnLockItemSuccess});
    // A counter of 3 completes task 3, which items 3 and 4 both name, hence two messages. Their
    // argument is not the item id, as it is 1 for both.
    TaskMgr::Instance().TaskValueChange(TaskType::SignInDay, 3);
    EXPECT_EQ(log.Lines(), (Lines{"UnLockItemSuccess(1)", "UnLockItemSuccess(1)"}));
    EXPECT_EQ(Item(3).itemState(), ShopItemState::CanUse);
    EXPECT_EQ(Item(4).itemState(), ShopItemState::CanUse);
    EXPECT_EQ(Item(3).GetProgress(), "<color=#00FF00>3</color>/3");

    // Another completion of the same task id unlocks them once more, whatever their state.
    log.Clear();
    // Calls the handler directly, because TaskMgr does not announce a completed task a second
    // time.
    shop.OnTaskComplete({SendValue(3)});
    EXPECT_EQ(log.Lines(), (Lines{"UnLockItemSuccess(1)", "UnLockItemSuccess(1)"}));
}

TEST_F(PlayerMetaTest, ChoosingAnItemStoresItAndLeavesTheStatesAlone)
{
    ShopMgr& shop = ShopMgr::Instance();
    shop.Init();
    Item(1).TryUnLockItem();
    EXPECT_EQ(Item(1).GetProgress(), "") << "an item of type None has no progress";
    EXPECT_EQ(Item(1).GetDesc(), "Available from the start");
    BusLog log({SendType::UseItemChange});
    shop.SetUseItemId(1);
    EXPECT_EQ(log.Lines(), (Lines{"UseItemChange(1)"}));
    EXPECT_EQ(LocalSave::GetInt(ShopMgr::USE_ITEM_ID), 1);
    EXPECT_EQ(Item(1).itemState(), ShopItemState::CanUse) << "states change only when an item refreshes";
    // Refresh is what compares the item with the stored choice and moves it from CanUse to InUse.
    Item(1).Refresh();
    EXPECT_EQ(Item(1).itemState(), ShopItemState::InUse);
    EXPECT_FALSE(Item(1).HasNewItem());
}

TEST_F(PlayerMetaTest, UnlocksThatCannotHappenAreLogged)
{
    ShopMgr& shop = ShopMgr::Instance();
    shop.Init();
    struct Case {
        int itemId;
        const char* error;
    };
    // Three ways to fail: no row for item 42, too little gold for item 2, and a task for item 5
    // that is not in the task table.
    const std::vector<Case> cases = {
        {42, "iteminfo is null:42"},
        {2, "Condition is Fail:2"},
        {5, "taskinfo is null:99"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier error from satisfying a later check.
        LogCapture capture;
        shop.TryUnLockItem(c.itemId);
        EXPECT_TRUE(capture.HasError(c.error)) << c.itemId;
    }
    LogCapture capture;
    EXPECT_EQ(Item(5).GetProgress(), "");
    EXPECT_TRUE(capture.HasError("taskinfo is null:99"));
    // A missing task leaves the item locked; it is not treated as a condition already met.
    EXPECT_EQ(Item(5).itemState(), ShopItemState::Lock);
}
