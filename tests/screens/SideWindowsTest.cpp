/*
 * Covers the settings, language and rating windows and the check on addresses that may be opened.
 * Window tests open the real window, press its buttons and compare the labels and sprites with the
 * manager that holds the setting. Settings, the rating manager and recorded addresses are shared
 * by the whole process, so tests set their starting state and undo what would disturb others. The
 * address check at the end needs no window and runs without the fixture.
 */
#include "ScreensFixture.h"

#include "engine/platform/UrlOpener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "Meta/RateMgr.h"
#include "Services/RateGame/QZRateMgr.h"
#include "UI/Screens/LangBtnView.h"
#include "UI/Screens/LanguageWindow.h"
#include "UI/Screens/RateWindow.h"
#include "UI/Screens/SettingWindow.h"

namespace {

// A missing object, image or sprite gives the same marker, which no expected name matches.
std::string SpriteOf(BaseWindow& window, const std::string& path)
{
    eng::Transform* t = window.transform().Find(path);
    eng::Image* image = t ? t->gameObject().GetComponent<eng::Image>() : nullptr;
    return image && image->sprite() ? image->sprite()->name() : std::string("<none>");
}

}  // namespace

TEST_F(ScreensTest, SoundAndVibrationSwitchesShowTheirState)
{
    SettingsMgr& settings = SettingsMgr::Instance();
    // Set before the window opens, so the first checks do not depend on what earlier tests left
    // switched off.
    settings.SetOpenSound(true);
    settings.SetOpenVibrate(true);
    WindowMgr::Instance().OpenWindow<SettingWindow>();
    SettingWindow& window = *SettingWindow::Instance();
    EXPECT_FALSE(Shown(window, "Root/btnSound/Not"));
    EXPECT_EQ(SpriteOf(window, "Root/btnSound/Image"), "sound03");
    Click(window, "Root/btnSound");
    EXPECT_FALSE(settings.OpenSound());
    // The default of -1 tells a stored 0 apart from a value that was never written.
    EXPECT_EQ(eng::Prefs::GetInt("OpenSound", -1), 0);
    EXPECT_TRUE(Shown(window, "Root/btnSound/Not"));
    EXPECT_EQ(SpriteOf(window, "Root/btnSound/Image"), "sound03_off");
    Click(window, "Root/btnVibrate");
    EXPECT_FALSE(settings.OpenVibrate());
    EXPECT_TRUE(Shown(window, "Root/btnVibrate/Not"));
    EXPECT_EQ(SpriteOf(window, "Root/btnVibrate/Image"), "virateOff");
    // The second press shows that the switches go both ways, and leaves sound and vibration on for
    // later tests.
    Click(window, "Root/btnSound");
    Click(window, "Root/btnVibrate");
    EXPECT_TRUE(settings.OpenSound());
    EXPECT_EQ(SpriteOf(window, "Root/btnVibrate/Image"), "virateOn");
}

TEST_F(ScreensTest, ChoosingALanguageClosesItsWindowAndRelabelsTheSettingsAtOnce)
{
    WindowMgr& windows = WindowMgr::Instance();
    windows.OpenWindow<SettingWindow>();
    SettingWindow& settings = *SettingWindow::Instance();
    Click(settings, "Root/Language/Button");
    ASSERT_TRUE(windows.IsOpen(LanguageWindow::TYPE_NAME));
    LanguageWindow& languages = *LanguageWindow::Instance();
    const auto& rows = languages.btnViewList();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), LanguageMgr::LANGUAGES.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->lang(), LanguageMgr::LANGUAGES[i].number);
        EXPECT_EQ(rows[i]->txtDesc()->text(), LanguageMgr::LANGUAGES[i].displayName);
        EXPECT_TRUE(rows[i]->go()->activeSelf());
    }
    // Calls the row's handler directly. The language changes, the list closes and the settings
    // window beneath is relabelled within this call, as no frame is run before the checks.
    rows[3]->OnClick();  // Deutsch
    EXPECT_EQ(SettingsMgr::CurLang(), SystemLanguage::German);
    EXPECT_FALSE(windows.IsOpen(LanguageWindow::TYPE_NAME));
    EXPECT_EQ(Text(settings, "Root/Language/Button/Text"), "Deutsch");
    EXPECT_EQ(Text(settings, "Root/Language/Title"), "Sprache");
    // Puts English back for tests that compare English captions, and shows that a change made
    // without the language window relabels the open window as well.
    SettingsMgr::SetCurLang(SystemLanguage::English);
    EXPECT_EQ(Text(settings, "Root/btnSound/Label"), "Sound");
}

TEST_F(ScreensTest, BackClosesTheTopmostWindowThatCanBeClosed)
{
    WindowMgr& windows = WindowMgr::Instance();
    windows.OpenWindow<SettingWindow>();
    windows.OpenWindow<LanguageWindow>();
    // Language was opened last and lies on top, so one press closes it and leaves the settings
    // open.
    EXPECT_TRUE(windows.Back());
    EXPECT_FALSE(windows.IsOpen(LanguageWindow::TYPE_NAME));
    EXPECT_TRUE(windows.IsOpen(SettingWindow::TYPE_NAME));
    // The desktop's Esc reaches the same handling.
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    eng::Input::HandleEvent(escape);
    // One frame handles the key. BeginFrame then starts a new input frame, and the half second
    // after it lets the window finish closing.
    Run(1.0 / 60.0);
    eng::Input::BeginFrame();
    Run(0.5);
    EXPECT_FALSE(windows.IsOpen(SettingWindow::TYPE_NAME));
    // A transition in progress takes the back key and does nothing with it.
    windows.OpenWindow<SettingWindow>();
    MaskWindow::Instance()->OpenWindow(nullptr);
    // True here means the key was consumed, not that something closed; the settings window is
    // still open afterwards.
    EXPECT_TRUE(windows.Back());
    EXPECT_TRUE(windows.IsOpen(SettingWindow::TYPE_NAME));
}

TEST_F(ScreensTest, RatingWindowOpensOnShowRateAndItsYesOpensTheStorePage)
{
    using Quorzy::Bundles::RateGame::QZRateMgr;
    // The fixture does not start this manager, so the test does it and clears it at the end.
    // Without it nothing here would answer ShowRate.
    RateMgr::Instance().Init();
    WindowMgr& windows = WindowMgr::Instance();
    // The record is shared by the process, so it is emptied for the counts below to start from
    // zero.
    eng::UrlOpener::ClearRecorded();
    QZRateMgr::SetStorePageUrl("https://example.org/gecko-getaway");

    Send::SendMsg(SendType::ShowRate);
    ASSERT_TRUE(windows.IsOpen(RateWindow::TYPE_NAME));
    Click(*RateWindow::Instance(), "Root/BG/btnNo");
    EXPECT_FALSE(windows.IsOpen(RateWindow::TYPE_NAME));
    EXPECT_TRUE(eng::UrlOpener::Recorded().empty()) << "no only closes";

    Send::SendMsg(SendType::ShowRate);
    Click(*RateWindow::Instance(), "Root/BG/btnYes");
    EXPECT_FALSE(windows.IsOpen(RateWindow::TYPE_NAME));
    // Exactly one entry, as the earlier No added none; the assertion guards the index on the next
    // line.
    ASSERT_EQ(eng::UrlOpener::Recorded().size(), 1u);
    EXPECT_EQ(eng::UrlOpener::Recorded()[0].url, "https://example.org/gecko-getaway");

    // Without a page the request is only logged.
    QZRateMgr::SetStorePageUrl("");
    QZRateMgr::ShowRate();
    // Still the one address from the Yes press, so the call with an empty page opened nothing.
    EXPECT_EQ(eng::UrlOpener::Recorded().size(), 1u);
    RateMgr::Instance().Clear();
}

TEST(UrlOpener, OnlyWebAddressesAreOpened)
{
    // Both http and https pass, and a path with a query is allowed.
    for (const char* good : {"https://example.org", "http://example.org/a?b=c"}) {
        EXPECT_TRUE(eng::UrlOpener::IsWebAddress(good)) << good;
    }
    for (const char* bad : {"", "file:///etc/passwd", "https://", "https:///x", "javascript:alert(1)",
                            "https://a b", "https://a\n", "--help", "ftp://example.org"}) {
        EXPECT_FALSE(eng::UrlOpener::IsWebAddress(bad)) << bad;
    }
}
