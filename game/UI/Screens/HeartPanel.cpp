/*
 * Keeps a row of heart icons in step with the level's heart count and turns the last loss into a
 * failed level. SetData puts the icons at rest, DoDamage takes one heart and shrinks its icon, and
 * OnRevive refills both the count and the icons. The icon tweens carry this panel's address as
 * their target, so StopAnimations can end them together, along with the callback that would open
 * the game-over window.
 */
#include "UI/Screens/HeartPanel.h"

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/ToolMgr.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "UI/Screens/GameOverWindow.h"

namespace {

void OpenGameOver(bool showSkip)
{
    if (GameOverWindow* window = GameOverWindow::Instance()) {
        window->OpenWin(showSkip);
    }
}

}  // namespace

HeartPanel::HeartPanel(eng::GameObject* _go, eng::GameObject* warningGo) : go(_go)
{
    if (warningGo) {
        warnAni = warningGo->GetComponent<eng::Animator>();
    }
    if (!go) {
        spdlog::error("HeartPanel: the battle window has no heart group");
        return;
    }
    // The groups are flattened into one list: two groups of three icons would get the indices 0 to
    // 2 and 3 to 5.
    for (eng::Transform* group : ToolMgr::FindAllFirstChild(*go)) {
        for (eng::Transform* icon : ToolMgr::FindAllFirstChild(group->gameObject())) {
            hearts.emplace_back(&icon->gameObject());
        }
    }
}

HeartPanel::~HeartPanel() { StopAnimations(); }

eng::Transform* HeartPanel::Icon(int index) const
{
    if (index < 0 || index >= IconCount()) {
        return nullptr;
    }
    eng::GameObject* icon = hearts[static_cast<std::size_t>(index)].Get();
    return icon ? &icon->transform() : nullptr;
}

void HeartPanel::StopAnimations() { eng::Tweens::Kill(static_cast<const void*>(this)); }

void HeartPanel::SetData(LevelInfo* _levelInfo)
{
    levelInfo = _levelInfo;
    StopAnimations();
    // Icons are hidden by scale, not deactivated: 2 hearts on 3 icons give the scales 1, 1 and 0.
    // Without a level all of them are hidden.
    const int left = levelInfo ? levelInfo->Heart() : 0;
    for (int i = 0; i < IconCount(); ++i) {
        if (eng::Transform* icon = Icon(i)) {
            icon->SetLocalScale(glm::vec3(i < left ? 1.0f : 0.0f));
        }
    }
}

void HeartPanel::DoDamage()
{
    GeckoMgr& board = GeckoMgr::Instance();
    // Once the board has failed, further damage costs nothing and cannot announce the loss again.
    if (board.isFail() || !levelInfo) {
        return;
    }
    levelInfo->SetHeart(levelInfo->Heart() - 1);
    // The new count is also the index of the icon to remove: going from 3 hearts to 2 shrinks icon
    // 2, the last one showing, and reaching 0 shrinks icon 0 and loses the level.
    const int index = levelInfo->Heart();
    // Asked before the loss below is recorded: the skip is offered from the second loss on.
    const bool showSkip = board.CanShowSkip();
    const bool fatal = index <= 0;
    if (fatal) {
        Send::SendMsg(SendType::GameIsFail, {levelInfo});
    }
    if (eng::Animator* warn = warnAni.Get()) {
        warn->SetTrigger("Warn");
    }
    eng::Transform* icon = Icon(index);
    if (!icon) {
        // No icon left to shrink: the lost level still offers its choices.
        if (fatal) {
            OpenGameOver(showSkip);
        }
        return;
    }
    // The two pulses take 0.25 s each, so after a fatal hit the window opens about half a second
    // later.
    eng::Tweens::Sequence()
        .Append(eng::Tweens::Scale(*icon, PULSE_SCALE, PULSE_TIME))
        .Append(eng::Tweens::Scale(*icon, 0.0f, PULSE_TIME))
        .SetTarget(static_cast<const void*>(this))
        .OnComplete([fatal, showSkip] {
            if (fatal) {
                OpenGameOver(showSkip);
            }
        });
}

void HeartPanel::OnRevive()
{
    // A shrink still running would pull against the pop-in on the same icon, so it is ended first.
    StopAnimations();
    if (levelInfo) {
        levelInfo->SetHeart(IconCount());
    }
    for (int i = 0; i < IconCount(); ++i) {
        if (eng::Transform* icon = Icon(i)) {
            eng::Tweens::Scale(*icon, 1.0f, REVIVE_TIME).SetEase(eng::Ease::OutElastic).SetTarget(
                static_cast<const void*>(this));
        }
    }
}
