/*
 * Puts the engine and game singletons into a known state around each test and offers helpers that
 * drive windows by transform path. SetUp clears leftovers, fixes the clock and screen size, starts
 * the managers on the first test, then sets the date and level. Tests act through Click, Run and
 * SetLevel and read results through Shown, Text and Find. TearDown removes the overrides again,
 * because the singletons live on into the next test.
 */
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Board/GeckoMgr.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "support/TempFolder.h"

// The home screen's managers, started once per test process as the game starts them, and a fresh set of
// windows for each test.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        // Must agree with the factor 60 in Run, which turns seconds into frames.
        eng::Time::SetFixedStep(1.0 / 60.0);
        eng::Canvas::SetScreenSizeOverride(glm::vec2(750.0f, 1334.0f));
        // Tells the mask that nothing is loading, so its transitions do not wait for real work.
        MaskWindow::SetLoadingSource([] { return false; });
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
        static bool started = false;
        if (!started) {
            started = true;
            // A headless renderer, so sprites load as in the game.
            static TempFolder data("screens-data");
            eng::PlatformOptions options;
            options.headless = true;
            // The folder is static because the platform keeps using it after this SetUp has
            // returned.
            options.dataDir = data.Path();
            // A failure leaves SetUp here, before any manager is started.
            ASSERT_TRUE(eng::Platform::Init(options));
            RefDataMgr::Instance().InitBasic();
            LanguageMgr::Instance().Init();
            ChallengeMgr::Instance().Init();
            LevelMgr::Instance().Init();
            GeckoMgr::Instance().Init();
            SettingsMgr::Instance().Init();
        }
        // These come after the managers are up and run for each test, since an earlier test may
        // have changed the date, level or visit flag.
        SetToday(2025, 3, 15);
        SetLevel(25);
        ChallengeMgr::Instance().SetClickChallenge(false);
    }
    void TearDown() override
    {
        // Sent before Reset, while the windows and the world still exist for whoever handles the
        // message.
        Send::SendMsg(SendType::GameOver);
        Reset();
        ObjectPool::Instance().Clear();
        MaskWindow::SetLoadingSource(nullptr);
        ChallengeMgr::Instance().SetTodaySource(nullptr);
        eng::Time::SetFixedStep(std::nullopt);
        eng::Canvas::SetScreenSizeOverride(std::nullopt);
    }
    // Windows are cleared before the routines, tweens and world objects they are built on.
    static void Reset()
    {
        WindowMgr::Instance().Clear();
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Input::Reset();
    }
    static void SetToday(int year, int month, int day)
    {
        ChallengeMgr::Instance().SetTodaySource([=] { return ChallengeMgr::Date{year, month, day}; });
    }
    static void SetLevel(int level)
    {
        // Setting the level that is already current does nothing, so no change is triggered by
        // accident.
        if (LevelMgr::Instance().CurrentLevel() != level) {
            LevelMgr::Instance().SetCurrentLevel(level);
        }
    }
    static void Run(double seconds)
    {
        // Rounds to the nearest frame: 0.5 s gives 30 frames and 1/60 s gives 1, while less than
        // half a frame gives none.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            // The fixed step set in SetUp supplies the frame time, so the argument can be zero.
            eng::Time::Advance(0.0);
            eng::App::Simulate();
            // Removes objects destroyed during the frame before the next one begins.
            eng::World::Get().FlushDestroyed();
        }
    }
    template <class T>
    static T* Find(const std::string& path)
    {
        // The first open window containing the path decides the result. If that object lacks the
        // component, null is returned and later windows are not searched.
        for (const std::string& window : WindowMgr::Instance().OpenList()) {
            if (BaseWindow* w = WindowMgr::Instance().GetWindow(window)) {
                if (eng::Transform* t = w->transform().Find(path)) {
                    return t->gameObject().GetComponent<T>();
                }
            }
        }
        return nullptr;
    }
    static bool Shown(BaseWindow& window, const std::string& path)
    {
        // A hidden parent makes the object count as hidden, and so does a path that does not
        // exist.
        eng::Transform* t = window.transform().Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    static std::string Text(BaseWindow& window, const std::string& path)
    {
        eng::Transform* t = window.transform().Find(path);
        eng::Label* label = t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
        // The marker carries the path, so a failed comparison names the missing label.
        return label ? label->text() : std::string("<no label at " + path + ">");
    }
    static void Click(BaseWindow& window, const std::string& path)
    {
        eng::Transform* t = window.transform().Find(path);
        eng::Button* button = t ? t->gameObject().GetComponent<eng::Button>() : nullptr;
        ASSERT_NE(button, nullptr) << "no button at " << path;
        // Invokes the handler directly without any pointer position, so a button under the mask
        // can be pressed too.
        button->onClick.Invoke();
    }
};
