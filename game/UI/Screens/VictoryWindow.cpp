/*
 * Plays the victory sequence as a chain in which each tween's completion starts the next step.
 * OpenAni shows the praise word, then goes to BackToCalendar for a challenge day or to CutAni and
 * NextLevel for a main level. isAniing stays set along the whole chain and keeps Update from
 * closing the window under it. The delayed steps hold a Ref to the window and stop if it is gone.
 */
#include "UI/Screens/VictoryWindow.h"

#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/ToolMgr.h"
#include "Data/Util.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/RateMgr.h"
#include "Services/Ads/MyAdManager.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/ScreenFlow.h"

ENG_REGISTER_COMPONENT(VictoryWindow)

namespace {

void SetLocalY(eng::Label* label, float y)
{
    if (label) {
        glm::vec3 p = label->transform().localPosition();
        p.y = y;
        label->transform().SetLocalPosition(p);
    }
}

// A missing label gives an empty handle, so callers can chain SetDelay and OnComplete without a
// null check of their own.
eng::TweenHandle Fade(eng::Label* label, float to, float time)
{
    return label ? eng::Tweens::Fade(*label, to, time) : eng::TweenHandle{};
}

}  // namespace

// Wraps the level round the 21 words: level 1 takes index 0, level 21 index 20, and level 22 index
// 0 again. Adding count before the second remainder keeps the index in range below level 1,
// because % keeps the sign in C++: level 0 gives -1, then 20.
std::string_view VictoryWindow::PraiseKey(int level)
{
    const int count = static_cast<int>(descList.size());
    return descList[static_cast<std::size_t>(((level - 1) % count + count) % count)];
}

void VictoryWindow::InitCtrl()
{
    const eng::GameObject* root = &gameObject();
    txtDesc = Util::GetChildControl<eng::Label>(root, "Root/TetMagnificent!");
    txtHard = Util::GetChildControl<eng::Label>(root, "Root/CutPanel/txtHard");
    txtCurLevel = Util::GetChildControl<eng::Label>(root, "Root/CutPanel/PreLevel");
    txtNextLevel = Util::GetChildControl<eng::Label>(root, "Root/CutPanel/CurLevel");
    txtLevel = Util::GetChildControl<eng::Label>(root, "Root/CutPanel/txtLevel");
    if (eng::Transform* cut = transform().Find("Root/CutPanel")) {
        cutPanelGo = &cut->gameObject();
    }
    if (!txtDesc || !txtHard || !txtCurLevel || !txtNextLevel || !txtLevel || !cutPanelGo) {
        spdlog::error("VictoryWindow: the template lacks a praise, level or difficulty label or the transition panel");
    }
}

void VictoryWindow::OnPreOpen() { m_closing = false; }

// Prepares the labels and starts the praise fade, then opens the window. isAniing is set first, so
// Update cannot take the freshly opened window for a finished one. The level is read before
// NextLevel advances it, which makes it the level just won; a challenge win also picks its praise
// word by the current main level.
void VictoryWindow::OpenAni(bool hasCutAni)
{
    isAniing = true;
    const int level = LevelMgr::Instance().CurrentLevel();
    // A challenge day's victory is no main level's.
    m_wonMainLevel = hasCutAni ? level : 0;
    levelDifficulty = GeckoMgr::Instance().GetLevelInfo(level + 1).GetLevelContainer().Difficulty;
    if (eng::Label* label = txtCurLevel.Get()) {
        label->SetText(fmt::format(" {}", level));
    }
    if (eng::Label* label = txtNextLevel.Get()) {
        label->SetText(fmt::format(" {}", level + 1));
    }
    Util::SetText(txtLevel.Get(), "Level");
    Util::SetText(txtHard.Get(), ToString(levelDifficulty));
    // An earlier showing leaves the praise faded out and other labels visible, so every alpha is
    // put back before the window appears.
    Util::SetAlpha(txtDesc.Get(), 1.0f);
    for (eng::Label* label : {txtCurLevel.Get(), txtNextLevel.Get(), txtHard.Get(), txtLevel.Get()}) {
        Util::SetAlpha(label, 0.0f);
    }
    if (eng::GameObject* cut = cutPanelGo.Get()) {
        cut->SetActive(false);
    }
    Util::SetText(txtDesc.Get(), PraiseKey(level));
    const eng::Ref<VictoryWindow> self(this);
    // The word stands for 2 seconds and fades over 1, so the next step begins about 3 seconds
    // after this call.
    Fade(txtDesc.Get(), 0.0f, PRAISE_FADE).SetDelay(PRAISE_TIME).OnComplete([self, hasCutAni] {
        if (!self) {
            return;
        }
        if (hasCutAni) {
            self->CutAni();
        } else {
            self->BackToCalendar();
        }
    });
    WindowMgr::Instance().OpenWindow<VictoryWindow>();
}

// The challenge path never calls NextLevel, so the main level stays where it was.
void VictoryWindow::BackToCalendar()
{
    Send::SendMsg(SendType::GameOver);
    CloseWindow();
    MainWindow::OpenMain(MainPanelType::Challage);
    Send::SendMsg(SendType::ShowMainUIScene);
    Send::SendMsg(SendType::RefreshChallengePanel);
    isAniing = false;
}

void VictoryWindow::CutAni()
{
    Send::SendMsg(SendType::GameOver);
    if (eng::GameObject* cut = cutPanelGo.Get()) {
        cut->SetActive(true);
    }
    SetLocalY(txtCurLevel.Get(), 0.0f);
    SetLocalY(txtNextLevel.Get(), ROLL_DISTANCE);
    Fade(txtLevel.Get(), 1.0f, CUT_TIME);
    const eng::Ref<VictoryWindow> self(this);
    Fade(txtCurLevel.Get(), 1.0f, CUT_TIME).OnComplete([self] {
        if (!self) {
            return;
        }
        eng::Label* previous = self->txtCurLevel.Get();
        eng::Label* next = self->txtNextLevel.Get();
        if (previous) {
            eng::Tweens::LocalMoveY(previous->transform(), -ROLL_DISTANCE, CUT_TIME);
        }
        if (next) {
            eng::Tweens::LocalMoveY(next->transform(), 0.0f, CUT_TIME);
        }
        Fade(previous, 0.0f, CUT_TIME);
        Fade(next, 1.0f, CUT_TIME).OnComplete([self] {
            if (!self) {
                return;
            }
            if (self->levelDifficulty == LevelDifficulty::Normal) {
                self->NextLevel();
                return;
            }
            Fade(self->txtHard.Get(), 1.0f, CUT_TIME).OnComplete([self] {
                if (self) {
                    self->NextLevel();
                }
            });
        });
    });
}

// Advances the level at once, inside its own store transaction, and leaves only the change of
// screen to the timer. The new level therefore does not depend on the window surviving the delay.
void VictoryWindow::NextLevel()
{
    {
        const eng::Prefs::Transaction step;
        LevelMgr::Instance().NextLevel();
    }
    const eng::Ref<VictoryWindow> self(this);
    ToolMgr::Timer(NEXT_DELAY, [self] {
        if (!self) {
            return;
        }
        MainWindow::OpenMain(MainPanelType::Main);
        self->CloseWindow();
        Send::SendMsg(SendType::ShowMainUIScene);
        self->isAniing = false;
    });
}

// Closes a window that is still open once neither the sequence nor a board load is running.
// m_closing stops later frames from starting the fade again, and OnPreOpen clears it for the next
// showing.
void VictoryWindow::Update()
{
    if (!isAniing && !m_closing && HasOpen() && !GeckoMgr::Instance().isLoading()) {
        CloseWin();
    }
}

void VictoryWindow::CloseWin()
{
    m_closing = true;
    Fade(txtHard.Get(), 0.0f, CUT_TIME);
    Fade(txtLevel.Get(), 0.0f, CUT_TIME);
    const eng::Ref<VictoryWindow> self(this);
    // The three fades take equal time, so closing on this one's completion lets the others finish
    // too.
    Fade(txtNextLevel.Get(), 0.0f, CUT_TIME).OnComplete([self] {
        if (self) {
            self->CloseWindow();
        }
    });
}

void VictoryWindow::OnClose()
{
    // m_wonMainLevel is 0 after a challenge day, so the rating rule is never given the main level
    // for a win that wasn't its own.
    if (RateMgr::AsksAfterWinning(m_wonMainLevel)) {
        Send::SendMsg(SendType::ShowRate);
    }
    MyAdManager::Instance().ShowInterstitialAD(nullptr);
    BaseWindow::OnClose();
}
