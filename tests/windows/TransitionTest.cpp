#include "WindowFixture.h"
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
