/*
 * Tests the sign-in and shop windows through their rows and buttons, against the real managers and
 * data tables. A test opens a window, presses buttons found by child name, and then checks both
 * what the window shows and what the managers hold. The managers are singletons, so the fixture
 * initialises them on an empty save for each test and clears that save afterwards. The date comes
 * from a fixture field, which lets a test move to the next day.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../windows/WindowFixture.h"
#include "Data/LocalSave.h"
#include "Data/RefDataMgr.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/ShopMgr.h"
#include "Meta/SignMgr.h"
#include "Meta/TaskMgr.h"
#include "UI/Screens/ShopWindow.h"
#include "UI/Screens/SignWindow.h"

namespace {

// The shipped tables, an empty store, a fixed today, and the managers the two windows show.
class SideWindowTest : public wintest::WindowTest {
protected:
    // The save is emptied and the tables are loaded before the managers initialise, so they start
    // from known data. The date source is also in place before SignMgr::Init, so the real calendar
    // day plays no part.
    void SetUp() override
    {
        WindowTest::SetUp();
        LocalSave::DeleteAll();
        RefDataMgr::Instance().InitBasic();
        SignMgr::Instance().SetTodaySource([this] { return today; });
        CurrencyMgr::Instance().Init();
        ShopMgr::Instance().Init();
        TaskMgr::Instance().Init();
        SignMgr::Instance().Init();
    }
    void TearDown() override
    {
        TaskMgr::Instance().Clear();
        ShopMgr::Instance().Clear();
        // The source captures this fixture, while SignMgr lives on after it, so the callback has
        // to go before the fixture does.
        SignMgr::Instance().SetTodaySource(nullptr);
        LocalSave::DeleteAll();
        WindowTest::TearDown();
    }

    // Runs the window system for a while after opening, so that checks see the window settled. The
    // instance may be null, which is why tests assert on it before use.
    template <class T>
    T* Open()
    {
        WindowMgr::Instance().OpenWindow<T>();
        Run(0.4);
        return T::Instance();
    }

    // A missing child gives the same false as an inactive one, so a false result alone does not
    // prove that the child exists.
    static bool Shown(const eng::GameObject* row, const char* child)
    {
        const eng::Transform* t = row->transform().Find(child);
        return t && t->gameObject().activeSelf();
    }

    // Without a child name the row itself is pressed. A failed ASSERT leaves only this helper: the
    // failure is recorded, but the calling test carries on.
    static void Press(eng::GameObject* row, const char* child = nullptr)
    {
        const eng::Transform* t = child ? row->transform().Find(child) : &row->transform();
        ASSERT_NE(t, nullptr);
        eng::Button* button = t->gameObject().GetComponent<eng::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
    }

    SignMgr::Date today{2025, 3, 14};
};

}  // namespace

TEST_F(SideWindowTest, TheSignInWindowHasARowPerDayAndReusesThem)
{
    SignWindow* window = Open<SignWindow>();
    ASSERT_NE(window, nullptr);
    const auto& rows = window->signProxyList();
    ASSERT_EQ(rows.size(), SignMgr::Instance().signInfoList().size());
    ASSERT_EQ(rows.size(), 7u);
    eng::GameObject* first = rows[0]->signGo();
    EXPECT_TRUE(Shown(first, "btnCanGet"));
    EXPECT_FALSE(Shown(first, "imgGet"));
    EXPECT_TRUE(Shown(rows[1]->signGo(), "btnLock"));
    EXPECT_EQ(first->transform().Find("txtDay")->gameObject().GetComponent<eng::Label>()->text(), "Day 1");
    EXPECT_EQ(first->transform().Find("txtReward")->gameObject().GetComponent<eng::Label>()->text(), "50");

    Press(first, "btnCanGet");
    // The store started empty, so the total is exactly the first day's reward of 50.
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 50.0);
    EXPECT_TRUE(Shown(first, "imgGet"));
    EXPECT_FALSE(Shown(first, "btnCanGet"));
    EXPECT_TRUE(Shown(rows[1]->signGo(), "btnLock")) << "day 2 waits for tomorrow";

    WindowMgr::Instance().CloseWindow<SignWindow>();
    Run(0.4);
    // The lambda given to SignMgr reads this field on each call, so changing it moves the game to
    // 15 March. RefreshList then works out the day states again, and day 2 goes from locked to
    // claimable.
    today = SignMgr::AddDays(today, 1);
    SignMgr::Instance().RefreshList();
    Open<SignWindow>();
    ASSERT_EQ(window->signProxyList().size(), 7u);
    // Compares object addresses: reopening must show the same row object as before, not an equal
    // new one.
    EXPECT_EQ(window->signProxyList()[0]->signGo(), first) << "the rows are made once";
    EXPECT_TRUE(Shown(window->signProxyList()[1]->signGo(), "btnCanGet"));
}

TEST_F(SideWindowTest, ALockedItemShowsHowToUnlockItAndAnUnlockedOneIsChosen)
{
    ShopWindow* window = Open<ShopWindow>();
    ASSERT_NE(window, nullptr);
    const auto& rows = window->itemProxyList();
    ASSERT_EQ(rows.size(), ShopMgr::Instance().itemInfoList().size());
    ItemInfoView* box = window->itemInfoView();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsOpen());

    // Item 2 needs 500 gold.
    eng::GameObject* second = rows[1]->itemGo();
    EXPECT_TRUE(Shown(second, "imgLock"));
    Press(second);
    ASSERT_TRUE(box->IsOpen());
    const eng::Transform& boxRoot = window->transform().Find("ItemInfo")->gameObject().transform();
    EXPECT_EQ(boxRoot.Find("Message/info")->gameObject().GetComponent<eng::Label>()->text(),
              "Collect 500 gold to unlock");
    // The amount held is 0 of the 500 needed, and the part that falls short is shown in red.
    EXPECT_EQ(boxRoot.Find("Message/process")->gameObject().GetComponent<eng::Label>()->text(),
              "<color=#FF0000>0</color>/500");
    EXPECT_TRUE(boxRoot.Find("Button/btnUnlock")->gameObject().activeSelf());
    Press(&window->transform().Find("ItemInfo")->gameObject(), "Button/btnUnlock");
    EXPECT_TRUE(box->IsOpen()) << "not enough gold: the box stays";
    Press(&window->transform().Find("ItemInfo")->gameObject(), "Button/btnOK");
    EXPECT_FALSE(box->IsOpen());

    CurrencyMgr::Instance().SetGold(500);
    Press(second);
    Press(&window->transform().Find("ItemInfo")->gameObject(), "Button/btnUnlock");
    EXPECT_FALSE(box->IsOpen());
    EXPECT_FALSE(Shown(window->itemProxyList()[1]->itemGo(), "imgLock"));
    // The 500 gold is a threshold and not a price: unlocking leaves the total as it was.
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 500.0);

    // Choosing it marks it in use; pressing it again changes nothing.
    Press(window->itemProxyList()[1]->itemGo());
    EXPECT_EQ(ShopMgr::Instance().UseItemId(), 2);
    EXPECT_TRUE(Shown(window->itemProxyList()[1]->itemGo(), "imgInUse"));
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(SideWindowTest, TheItemInUseAtStartCanBeChosenAgainAfterAnother)
{
    LocalSave::SetBool("UnLockItemId1", true);
    LocalSave::SetBool("UnLockItemId2", true);
    ShopMgr::Instance().SetUseItemId(1);
    // SetUp already initialised the shop on an empty save, so a second Init is needed to build the
    // item list from the two unlock flags and the item in use set above.
    ShopMgr::Instance().Init();
    ShopWindow* window = Open<ShopWindow>();
    ASSERT_NE(window, nullptr);
    Press(window->itemProxyList()[1]->itemGo());
    EXPECT_EQ(ShopMgr::Instance().UseItemId(), 2);
    // Item 1 was in use when the list was built, and its entry keeps that state after item 2 is
    // chosen. Going back must therefore depend on the current UseItemId, or this press would be
    // ignored.
    Press(window->itemProxyList()[0]->itemGo());
    EXPECT_EQ(ShopMgr::Instance().UseItemId(), 1) << "the item in use when the list was built reads InUse still";
    EXPECT_TRUE(Shown(window->itemProxyList()[0]->itemGo(), "imgInUse"));
    EXPECT_FALSE(Shown(window->itemProxyList()[1]->itemGo(), "imgInUse"));
}
