/*
 * Gives service tests a common starting point and the means to move time and queued work forward.
 * The engine and the services are process-wide objects, so ResetAll clears them one by one, both
 * before and after a test. Frame steps the engine by a chosen time, while FramesUntil waits in
 * real time for work done on other threads. Analytics go to a folder inside a temporary directory
 * owned by the fixture object.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/Prefs.h"
#include "Services/Analytics/AnalyticsDelivery.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Consent/ConsentMgr.h"
#include "Services/Internal/QZBackgroundTask.h"
#include "Services/Internal/QZLog.h"
#include "Services/Internal/QZMainThread.h"
#include "Services/QZSDKBundleBehaviour.h"
#include "Services/ServiceOptions.h"
#include "Services/Tracking.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

// A fresh world, store and set of services for every test; analytics recorded into a folder of its own.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAll();
        Quorzy::AnalyticsSink::Instance().SetFolder(AnalyticsFolder());
    }

    // ResetAll works on the Prefs store, so it runs before the store is closed. The sink lets go
    // of its folder last, before the fixture's temporary directory is destroyed.
    void TearDown() override
    {
        ResetAll();
        eng::Prefs::Close();
        Quorzy::AnalyticsSink::Instance().SetFolder(std::nullopt);
    }

    static void ResetAll()
    {
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(std::nullopt);
        eng::Time::SetTimeScale(1.0f);
        Quorzy::AnalyticsDelivery::Instance().Stop();
        Quorzy::AnalyticsSink::Instance().SetOutboxEnabled(false);
        // Work of an earlier test still on its thread ends first: it may touch the test's folder.
        while (Quorzy::Bundles::Internal::QZBackgroundTask::Running() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Quorzy::AnalyticsManager::Reset();
        // Comes after the wait above, so callbacks posted by background work that has just ended
        // run now and not in the next test.
        Quorzy::Bundles::Internal::QZMainThread::RunPending();
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::ResetForTest();
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::SetAdsStarter({});
        Quorzy::Bundles::Internal::QZLog::Initialize(Quorzy::Bundles::Internal::QZLogLevel::DEBUG);
        Quorzy::ConsentMgr::Instance().SetPlatform(nullptr);
        Quorzy::ConsentMgr::Instance().ConsentCallBackEvent().Clear();
        Quorzy::Tracking::ResetATTState();
        Quorzy::Tracking::callBackEvent().Clear();
        Quorzy::ServiceOptions::Current() = {};
        Quorzy::SDKBundle::SetSDKSettings({});
        eng::Prefs::DeleteAll();
        // DeleteAll removes values only, so queued items are taken out separately, in batches of
        // up to 1000: 2500 items need three passes. The size check ensures that front() and back()
        // have an item to read.
        while (eng::Prefs::QueueSize(Quorzy::AnalyticsSink::OUTBOX) > 0) {
            const auto items = eng::Prefs::QueuePeek(Quorzy::AnalyticsSink::OUTBOX, 1000);
            eng::Prefs::QueueRemove(Quorzy::AnalyticsSink::OUTBOX, items.front().seq, items.back().seq);
        }
    }

    // One frame of `dt` seconds.
    static void Frame(double dt = 1.0 / 60.0)
    {
        eng::Time::SetFixedStep(dt);
        eng::Time::Advance(0);
        eng::App::Simulate();
        eng::World::Get().FlushDestroyed();
    }

    // Runs frames until `done` holds or `seconds` of real time have gone (for work on other threads).
    template <class Pred>
    static bool FramesUntil(Pred done, double seconds = 5.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Quorzy::Bundles::Internal::QZMainThread::RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Counts matches that do not overlap: "aa" occurs twice in "aaaa", at 0 and 2. The piece must
    // not be empty, because the search moves on by its length.
    static std::size_t Count(const std::string& text, std::string_view piece)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) {
            ++n;
        }
        return n;
    }

    std::filesystem::path AnalyticsFolder() const { return m_dir / "analytics"; }
    const std::filesystem::path& Dir() const { return m_dir.Path(); }

private:
    TempFolder m_dir{"services"};
};
