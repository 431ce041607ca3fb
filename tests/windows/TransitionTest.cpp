#include <algorithm>
#include <vector>

#include "WindowFixture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/UIRenderer.h"
#include "Frame/Send.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Label.h"
#include "UI/Framework/CullMaskImage.h"
#include "UI/Framework/LoadingWindow.h"
#include "UI/Framework/QZMsgTipWindow.h"

namespace wintest {
namespace {

class TransitionTest : public WindowTest {
protected:
    WindowMgr& mgr = WindowMgr::Instance();
    bool MaskOpen() const { return WindowMgr::Instance().IsOpen("MaskWindow"); }

    // A headless screen of its own size, with a canvas under the windows; null when the platform does not start.
    static eng::GameObject* HeadlessScreen(const TempFolder& data, int width, int height)
    {
        eng::PlatformOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = data.Path();
        if (!eng::Platform::Init(options)) {
            return nullptr;
        }
        eng::Canvas::SetScreenSizeOverride(std::nullopt);
        eng::GameObject* screen = eng::GameObject::Create("Screen");
        screen->AddComponent<eng::RectTransform>();
        screen->AddComponent<eng::Canvas>()->SetSortingOrder(-100);
        return screen;
    }
};

TEST_F(TransitionTest, MaskCoversRunsTheCallbackAndLiftsAfterLoading)
{
    MaskWindow* mask = MaskWindow::Instance();
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(mask->ImgMask(), nullptr);
    int calls = 0;
    mask->OpenWindow([&] {
        ++calls;
        boardLoading = true;  // the callback starts a level
    });
    Run(0.6);
    EXPECT_EQ(calls, 0);
    Run(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(mask->ImgMask()->GetFloat(CullMaskImage::CULL_PROCESS), 0.0f);
    // The cover stays while the level is built ...
    Run(2.0);
    EXPECT_TRUE(MaskOpen());
    EXPECT_FLOAT_EQ(mask->ImgMask()->GetFloat(CullMaskImage::CULL_PROCESS), 0.0f);
    // ... and lifts 0.3333 s after it is done, over 0.6666 s.
    boardLoading = false;
    Run(0.3);
    EXPECT_FLOAT_EQ(mask->ImgMask()->GetFloat(CullMaskImage::CULL_PROCESS), 0.0f);
    Run(0.4);
    EXPECT_GT(mask->ImgMask()->GetFloat(CullMaskImage::CULL_PROCESS), 0.0f);
    EXPECT_TRUE(MaskOpen());
    Run(0.4);
    EXPECT_FALSE(MaskOpen());
    EXPECT_FALSE(mask->gameObject().activeSelf());
    EXPECT_EQ(calls, 1);
}

// The cover drawn over a white screen: at its closed end nothing of the screen beneath shows, at its open
// end nothing of the cover does, and on the way the hole opens from the middle.
TEST_F(TransitionTest, MaskCoverHidesTheWholeScreenAtItsClosedEnd)
{
    TempFolder data("mask-pixels");
    eng::GameObject* screen = HeadlessScreen(data, 150, 250);
    ASSERT_NE(screen, nullptr);
    eng::GameObject* white = eng::GameObject::Create("White", &screen->transform());
    white->AddComponent<eng::RectTransform>()->SetAnchors({0, 0}, {1, 1});
    white->GetComponent<eng::RectTransform>()->SetSizeDelta({0, 0});
    white->AddComponent<eng::Image>();

    const auto pixel = [](int x, int y) {
        eng::Renderer::Clear({0, 0, 0, 255});
        eng::UIRenderer::Render();
        SDL_Color c{};
        const SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(eng::Renderer::Handle(), &r, SDL_PIXELFORMAT_RGBA32, &c, 4);
        return c;
    };
    const auto isCover = [](SDL_Color c) { return c.r == 0x0B && c.g == 0x1A && c.b == 0x11; };
    const auto isWhite = [](SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255; };
    const std::pair<int, int> corners[] = {{0, 0}, {149, 0}, {0, 249}, {149, 249}};

    boardLoading = true;  // the cover waits, closed, until the level is built
    MaskWindow::Instance()->OpenWindow(nullptr);
    Run(0.8);
    EXPECT_FLOAT_EQ(MaskWindow::Instance()->ImgMask()->GetFloat(CullMaskImage::CULL_PROCESS), 0.0f);
    EXPECT_TRUE(isCover(pixel(75, 125))) << "the middle is covered";
    for (const auto& [x, y] : corners) {
        EXPECT_TRUE(isCover(pixel(x, y))) << x << ", " << y;
    }

    boardLoading = false;
    Run(0.3333 + 0.45);  // half-way open
    EXPECT_TRUE(isWhite(pixel(75, 125))) << "the hole opens from the middle";
    for (const auto& [x, y] : corners) {
        EXPECT_TRUE(isCover(pixel(x, y))) << x << ", " << y;
    }
    MaskWindow::Instance()->ImgMask()->SetCullProcess(1.0f);
    for (const auto& [x, y] : corners) {
        EXPECT_TRUE(isWhite(pixel(x, y))) << "open: " << x << ", " << y;
    }

    Reset();
    eng::Sprite::ClearCache();
    eng::TextAtlas::Reset();
    eng::Platform::Shutdown();
}

// The cover drawn in tiles (fills, and pictures worked out pixel by pixel where the soft edge crosses) against the fan
// of soft triangles it replaces, over a striped screen, all the way open: closed and open the same; on the way the
// soft edge within a pixel's shade, a few steps on average (the fan's shades run straight between its spokes, the
// tiles' round the hole).
// Along the screen's edge, where the hole leaves it, the fan left slivers of shade between its spokes (one spoke's
// ring held at the edge, the next not) that the tiles do not: that strip is left out.
TEST_F(TransitionTest, TheTiledCoverDrawsTheFansPicture)
{
    constexpr int EDGE = 24;
    TempFolder data("mask-tiles");
    eng::GameObject* screen = HeadlessScreen(data, 300, 520);
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 6; ++i) {
        eng::GameObject* stripe = eng::GameObject::Create("Stripe", &screen->transform());
        auto* rt = stripe->AddComponent<eng::RectTransform>();
        rt->SetAnchors({static_cast<float>(i) / 6.0f, 0}, {static_cast<float>(i + 1) / 6.0f, 1});
        rt->SetSizeDelta({0, 0});
        stripe->AddComponent<eng::Image>()->SetColor({0.2f + 0.13f * static_cast<float>(i), 0.9f, 0.5f, 1.0f});
    }
    const auto frame = [] {
        eng::Renderer::Clear({0, 0, 0, 255});
        eng::UIRenderer::Render();
        std::vector<Uint32> pixels(300 * 520);
        SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 300 * 4);
        return pixels;
    };
    MaskWindow::Instance()->OpenWindow(nullptr);
    Run(0.1);
    CullMaskImage* cover = MaskWindow::Instance()->ImgMask();
    ASSERT_NE(cover, nullptr);
    cover->gameObject().SetActive(false);
    const std::vector<Uint32> under = frame();
    cover->gameObject().SetActive(true);
    for (const float process : {0.0f, 0.02f, 0.1f, 0.37f, 0.5f, 0.81f, 0.97f, 1.0f}) {
        SCOPED_TRACE("at " + std::to_string(process));
        cover->SetCullProcess(process);
        CullMaskImage::SetTiled(false);
        const std::vector<Uint32> fan = frame();
        CullMaskImage::SetTiled(true);
        const std::vector<Uint32> tiles = frame();
        if (process == 0.0f || process == 1.0f) {
            EXPECT_EQ(tiles, fan) << "closed, the screen is covered; open, untouched";
            continue;
        }
        // Over the pixels either shades, away from the screen's edge: how far apart, in steps of the channel
        // furthest off.
        int worst = 0;
        long sum = 0;
        int soft = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const int x = static_cast<int>(i % 300);
            const int y = static_cast<int>(i / 300);
            const bool plain = (fan[i] == under[i] || fan[i] == 0xFF0B1A11u) && tiles[i] == fan[i];
            if (plain || x < EDGE || y < EDGE || x >= 300 - EDGE || y >= 520 - EDGE) {
                continue;
            }
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                most = std::max(most, std::abs(static_cast<int>((tiles[i] >> shift) & 255) -
                                               static_cast<int>((fan[i] >> shift) & 255)));
            }
            worst = std::max(worst, most);
            sum += most;
            ++soft;
        }
        EXPECT_LE(worst, 16);  // under one pixel of the soft edge's shading here
        EXPECT_LE(static_cast<double>(sum), 4.0 * soft);
        EXPECT_GT(cover->edgeTiles(), 0);
    }
    Reset();
    eng::Sprite::ClearCache();
    eng::TextAtlas::Reset();
    eng::Platform::Shutdown();
}

TEST_F(TransitionTest, MaskWithNothingToLoadLiftsRightAfterTheCallback)
{
    MaskWindow* mask = MaskWindow::Instance();
    int calls = 0;
    mask->OpenWindow([&] { ++calls; });
    Run(0.7 + 0.3333 + 0.6666 - 0.1);
    EXPECT_TRUE(MaskOpen());
    Run(0.2);
    EXPECT_FALSE(MaskOpen());
    EXPECT_EQ(calls, 1);
}

TEST_F(TransitionTest, SecondCoverDuringATransitionRunsOnlyTheLastCallbackOnce)
{
    MaskWindow* mask = MaskWindow::Instance();
    int first = 0;
    int second = 0;
    mask->OpenWindow([&] { ++first; });
    Run(0.3);
    mask->OpenWindow([&] { ++second; });
    Run(3.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(MaskOpen());
}

TEST_F(TransitionTest, CoverWithoutCallbackStillRuns)
{
    MaskWindow::Instance()->OpenWindow(nullptr);
    Run(2.0);
    EXPECT_FALSE(MaskOpen());
}

class TipTest : public TransitionTest {
protected:
    bool TipOpen() const { return WindowMgr::Instance().IsOpen("QZMsgTipWindow"); }
};

TEST_F(TipTest, TipShowsForOneAndAHalfSecondsThenAnimatesOutForHalfASecond)
{
    QZMsgTipWindow* tip = QZMsgTipWindow::Instance();
    ASSERT_NE(tip, nullptr);
    tip->ShowTip("No Ad Ready!");
    ASSERT_NE(tip->TxtTitle(), nullptr);
    EXPECT_EQ(tip->TxtTitle()->text(), "No Ad Ready!");
    Run(1.45);
    EXPECT_FALSE(tip->ClosePending());
    Run(0.1);
    EXPECT_TRUE(tip->ClosePending());
    Run(0.4);
    EXPECT_TRUE(TipOpen());
    Run(0.15);
    EXPECT_FALSE(TipOpen());
    EXPECT_FALSE(tip->ClosePending());
}

TEST_F(TipTest, ShowingATipAgainChangesTheTextAndKeepsCounting)
{
    QZMsgTipWindow* tip = QZMsgTipWindow::Instance();
    tip->ShowTip("No Ad Ready!");
    Run(1.0);
    tip->ShowTip("Not AD Ready!");
    EXPECT_EQ(tip->TxtTitle()->text(), "Not AD Ready!");
    EXPECT_GT(tip->CurTime(), 0.9f);
    Run(0.6);
    EXPECT_TRUE(tip->ClosePending());
}

TEST_F(TipTest, CloseButtonStartsClosingAtTheNextFrameAndOnlyOnce)
{
    QZMsgTipWindow* tip = QZMsgTipWindow::Instance();
    tip->ShowTip("No Ad Ready!");
    Run(0.2);
    tip->OnCloseClick();
    Run(1.0 / 60.0);
    EXPECT_TRUE(tip->ClosePending());
    Run(0.3);
    tip->OnCloseClick();  // during the "Close" animation: nothing more
    Run(0.25);
    EXPECT_FALSE(TipOpen());
    Run(1.0);
    EXPECT_FALSE(TipOpen());
}

TEST_F(TipTest, CloseStepFinishesEvenWhenTheTipWasClosedMeanwhile)
{
    QZMsgTipWindow* tip = QZMsgTipWindow::Instance();
    tip->ShowTip("No Ad Ready!");
    Run(1.6);
    ASSERT_TRUE(tip->ClosePending());
    mgr.CloseGroupWindow(0);
    Run(0.6);
    EXPECT_FALSE(tip->ClosePending());
    tip->ShowTip("No Ad Ready!");
    EXPECT_TRUE(TipOpen());
}

TEST_F(TransitionTest, LoadingWindowFollowsProgressOnlyWhileOpen)
{
    LoadingWindow* loading = LoadingWindow::Instance();
    ASSERT_NE(loading, nullptr);
    Send::SendMsg(SendType::LoadingProgress, {0.5f});
    EXPECT_FLOAT_EQ(loading->Progress(), 0.0f);
    mgr.OpenWindow<LoadingWindow>();
    for (const float p : {0.25f, 0.75f}) {
        Send::SendMsg(SendType::LoadingProgress, {p});
        EXPECT_FLOAT_EQ(loading->Progress(), p);
    }
    mgr.CloseWindow<LoadingWindow>();
    Send::SendMsg(SendType::LoadingProgress, {0.9f});
    EXPECT_FLOAT_EQ(loading->Progress(), 0.75f);
}

}  // namespace
}  // namespace wintest
