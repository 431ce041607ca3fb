#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/AnalyticsPrinter.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Analytics/AttributionMgr.h"
#include "Services/QZSDKBundleBehaviour.h"
#include "support/TempFolder.h"

// A clean store, analytics recorded into a folder of this test's own (the services started as after the
// install-source check), no board hooks installed.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalSave::DeleteAll();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_analyticsDir = TempFolder::ProcessRoot() /
                         (std::string("progress_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_analyticsDir);
        Quorzy::AnalyticsSink::Instance().SetFolder(m_analyticsDir / Quorzy::AnalyticsSink::FOLDER);
        Quorzy::AnalyticsManager::Reset();
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::IsCheckKey = true;
        Quorzy::AnalyticsManager::InstantiateProgressionAnalytics();
        Quorzy::AttributionMgr::Instance().Init();
        ResetHooks();
    }

    void TearDown() override
    {
        LevelMgr::Instance().Clear();
        ChallengeMgr::Instance().Clear();
        ResetHooks();
        Quorzy::AnalyticsSink::Instance().SetFolder(std::nullopt);
        Quorzy::AnalyticsManager::Reset();
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::IsCheckKey = false;
        std::filesystem::remove_all(m_analyticsDir);
    }

    // Forgets the events recorded so far.
    void ClearAnalytics()
    {
        Quorzy::AnalyticsSink::Instance().Close();
        std::filesystem::remove_all(m_analyticsDir / Quorzy::AnalyticsSink::FOLDER);
    }

    // Every analytics line written so far, of all services, in order.
    std::vector<nlohmann::json> AnalyticsLines() const
    {
        Quorzy::AnalyticsSink::Instance().Drain();
        return Quorzy::AnalyticsPrinter::ReadAll(m_analyticsDir);
    }

    // The names of the design events written so far.
    std::vector<std::string> DesignEvents() const
    {
        std::vector<std::string> names;
        for (const nlohmann::json& line : AnalyticsLines()) {
            if (line.at("service") == "progression" && line.at("name") != "progression" && line.at("name") != "ad") {
                names.push_back(line.at("name").get<std::string>());
            }
        }
        return names;
    }

    std::filesystem::path m_analyticsDir;

private:
    static void ResetHooks()
    {
        LevelInfo::SetContainerSource({});
        LevelMgr::Instance().SetLevelProgressSource({});
        LevelMgr::Instance().SetInterstitialRequest({});
        ChallengeMgr::Instance().SetLevelProgressSource({});
        ChallengeMgr::Instance().SetTodaySource({});
    }
};

// Listens to some messages of the game's bus and writes down what arrives, as "Type" or "Type 7"
// for a message whose first element is an int. An action may look at the state mid-dispatch.
class BusLog {
public:
    BusLog(std::initializer_list<SendType> types)
    {
        for (const SendType type : types) {
            Listener& listener = m_listeners.emplace_back(Listener{type, this});
            Send::RegisterMsg(type, BroadcastCallBack(&listener, &Listener::Handle));
        }
    }
    ~BusLog()
    {
        for (Listener& listener : m_listeners) {
            Send::UnregisterMsg(listener.type, BroadcastCallBack(&listener, &Listener::Handle));
        }
    }
    BusLog(const BusLog&) = delete;
    BusLog& operator=(const BusLog&) = delete;

    std::vector<std::string> seen;
    std::function<void(SendType)> action;

private:
    struct Listener {
        SendType type;
        BusLog* log;
        void Handle(const SendArgs& objs)
        {
            std::string entry(ToString(type));
            if (!objs.empty() && objs[0].TypeName() == "int") {
                entry += " " + std::to_string(objs[0].AsInt());
            }
            log->seen.push_back(entry);
            if (log->action) {
                log->action(type);
            }
        }
    };
    std::deque<Listener> m_listeners;
};
