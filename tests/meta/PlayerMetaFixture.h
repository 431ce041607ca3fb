#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Data/D2TableMgr.h"
#include "Data/RefShop.h"
#include "Data/RefSign.h"
#include "Data/RefTask.h"
#include "MetaTestSupport.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/ShopItemState.h"
#include "Meta/ShopMgr.h"
#include "Meta/SignMgr.h"
#include "Meta/TaskMgr.h"
#include "Meta/TaskType.h"

// Every message of the given types while it lives, in the order sent, each as "Type(arg, arg)".
class MessageLog {
public:
    explicit MessageLog(std::initializer_list<SendType> types)
    {
        for (const SendType type : types) {
            m_listeners.push_back(std::make_unique<Listener>(type, m_lines));
        }
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    class Listener {
    public:
        Listener(SendType type, std::vector<std::string>& lines) : m_type(type), m_lines(lines)
        {
            Send::RegisterMsg(m_type, BroadcastCallBack(this, &Listener::OnMessage));
        }
        ~Listener() { Send::UnregisterMsg(m_type, BroadcastCallBack(this, &Listener::OnMessage)); }
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;

    private:
        void OnMessage(const SendArgs& objs)
        {
            std::string line = std::string(ToString(m_type)) + "(";
            for (std::size_t i = 0; i < objs.size(); ++i) {
                line += (i ? ", " : "") + Text(objs[i]);
            }
            m_lines.push_back(line + ")");
        }
        static std::string Text(const SendValue& v)
        {
            const std::string type = v.TypeName();
            if (type == "int") {
                return fmt::to_string(v.AsInt());
            }
            if (type == "double") {
                return fmt::format("{}", v.AsDouble());
            }
            if (type == "TaskType") {
                return std::string(ToString(v.AsEnum<TaskType>()));
            }
            if (type == "ShopItemState") {
                return fmt::to_string(static_cast<int>(v.AsEnum<ShopItemState>()));
            }
            return type;
        }

        SendType m_type;
        std::vector<std::string>& m_lines;
    };

    std::vector<std::string> m_lines;
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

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
        SignMgr::Instance().SetTodaySource(nullptr);
        MetaTest::TearDown();
    }

    static void LoadTables(const std::string& sign, const std::string& task, const std::string& shop)
    {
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
    static constexpr const char* TASK_TABLE =
        "task\nTaskId\tTaskType\tCondition\n"
        "3\tSignInDay\t3\n7\tSignInDay\t7\n20\tBestScore\t100\n30\tNothing\t0\n";
    static constexpr const char* SHOP_TABLE =
        "shop\nItemId\tUnLockType\tParam\tDesc\n"
        "1\tNone\t0\tAvailable from the start\n"
        "2\tGold\t500\tCollect {0} gold to unlock\n"
        "3\tTask\t3\tSign in for {0} days to unlock\n"
        "4\tTask\t3\tSign in for {0} days to unlock\n"
        "5\tTask\t99\tSign in for {0} days to unlock\n";

    Date today;
};
