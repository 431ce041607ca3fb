/*
 * Drives a window through opening and closing: DoOpen and DoClose flip hasOpen, run the hooks and
 * start a tween, whose completion calls OnOpen or OnClose. Animation types without a tween call
 * those hooks directly, inside DoOpen or DoClose. Starting either animation first kills the other,
 * so only the latest request finishes. The backdrop is borrowed from WindowMgr at opening and
 * given back in OnClose. OnCreate must have run before the first opening, since it supplies the
 * alpha group.
 */
#include "UI/Framework/BaseWindow.h"

#include <spdlog/spdlog.h>

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Button.h"
#include "UI/Framework/MaskItemView.h"
#include "UI/Framework/WindowInfo.h"
#include "UI/Framework/WindowMgr.h"

void BaseWindow::OnCreate()
{
    if (m_created) {
        return;
    }
    m_created = true;
    // The click catcher is added before InitCtrl, so an override already finds it; the alpha group
    // is set only afterwards.
    AddClose();
    InitCtrl();
    canvasGroup = gameObject().GetComponent<eng::AlphaGroup>();
    if (!canvasGroup) {
        canvasGroup = gameObject().AddComponent<eng::AlphaGroup>();
    }
}

WindowInfo& BaseWindow::windowInfo()
{
    if (!m_windowInfo) {
        m_windowInfo = gameObject().GetComponent<WindowInfo>();
        if (!m_windowInfo) {
            // A template without settings still works, with every default.
            spdlog::error("Window {} has no WindowInfo; using the defaults", WindowName());
            m_windowInfo = gameObject().AddComponent<WindowInfo>();
        }
    }
    return *m_windowInfo;
}

// The main tween alone answers this, as the side fade has the same duration.
bool BaseWindow::IsAnimating() const { return tweener.IsActive(); }

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

bool BaseWindow::OnBack()
{
    switch (windowInfo().back) {
    case BackAction::Close: CloseWindow(); return true;
    case BackAction::Block: return true;
    case BackAction::Pass: break;
    }
    return false;
}

void BaseWindow::DoOpen()
{
    if (hasOpen) {
        return;
    }
    // Set before the hooks run, so a DoOpen called from one of them returns at once.
    hasOpen = true;
    // A closing animation leaves the window shrunk, faded or moved, so the resting look is
    // restored first.
    ResetWindow();
    OnPreOpen();
    InitMsg();
    gameObject().SetActive(true);
    // When no tween is played, OnOpen runs inside this call, before the backdrop is added.
    PlayOpenAnim();
    AddMask();
}

// Only the listeners are dropped here; OnPreClose and OnClose do not run.
void BaseWindow::OnDestroy()
{
    if (hasOpen) {
        hasOpen = false;
        ClearMsg();
    }
}

void BaseWindow::DoClose(bool needPlay)
{
    if (!hasOpen) {
        return;
    }
    hasOpen = false;
    ClearMsg();
    OnPreClose();
    if (needPlay) {
        PlayCloseAnim();
    } else {
        // An opening tween still running is killed first, otherwise it would go on to call OnOpen
        // on a closed window.
        StopAnim();
        OnClose();
    }
}

void BaseWindow::OnClose()
{
    if (mask) {
        mask->ClearData();
        mask = nullptr;
    }
    gameObject().SetActive(false);
}

void BaseWindow::ResetWindow()
{
    WindowInfo& info = windowInfo();
    eng::Transform& tr = transform();
    // Only a Position window rests at openPos; the others rest at the origin.
    tr.SetLocalPosition(info.openAnimType == OpenAnimType::Position ? info.openPos : glm::vec3(0.0f));
    tr.SetLocalScale(glm::vec3(1.0f));
    if (eng::AlphaGroup* group = canvasGroup.Get()) {
        group->alpha = 1.0f;
    }
}

void BaseWindow::StopAnim()
{
    // Killed without completing, so the pending OnOpen or OnClose is dropped and the transform
    // stays where the tween left it.
    tweener.Kill(false);
    alphaTweener.Kill(false);
    tweener = {};
    alphaTweener = {};
}

void BaseWindow::OpenAnimDone()
{
    // The handles are emptied before OnOpen, because OnOpen may close the window and start new
    // tweens whose handles must survive.
    tweener = {};
    alphaTweener = {};
    OnOpen();
}

void BaseWindow::CloseAnimDone()
{
    tweener = {};
    alphaTweener = {};
    OnClose();
}

void BaseWindow::PlayOpenAnim()
{
    StopAnim();
    WindowInfo& info = windowInfo();
    eng::Transform& tr = transform();
    eng::AlphaGroup* group = canvasGroup.Get();
    const float time = info.animTime;
    switch (info.openAnimType) {
    case OpenAnimType::None:
        OnOpen();
        return;
    case OpenAnimType::Position:
        // Slides in from defaultPos to openPos; closing runs the same path backwards.
        tr.SetLocalPosition(info.defaultPos);
        tweener = eng::Tweens::LocalMove(tr, info.openPos, time);
        break;
    case OpenAnimType::Scale:
        tr.SetLocalScale(glm::vec3(0.0f));
        tweener = eng::Tweens::Scale(tr, 1.0f, time);
        break;
    case OpenAnimType::Alpha:
        // Without an alpha group there is nothing to fade, so the window counts as open at once.
        if (!group) {
            OnOpen();
            return;
        }
        group->alpha = 0.0f;
        tweener = eng::Tweens::Fade(*group, 1.0f, time);
        break;
    case OpenAnimType::ScaleAndAlpha:
        tr.SetLocalScale(glm::vec3(0.0f));
        tweener = eng::Tweens::Scale(tr, 1.0f, time);
        if (group) {
            group->alpha = 0.0f;
            alphaTweener = eng::Tweens::Fade(*group, 1.0f, time).SetUpdate(true);
        }
        break;
    case OpenAnimType::Custom:
    default:
        OnOpen();
        spdlog::error("未实现");
        return;
    }
    // The tween can outlast the window, so the callback holds a checked reference instead of a
    // plain this.
    const eng::Ref<BaseWindow> self(this);
    tweener.SetUpdate(true).OnComplete([self] {
        if (BaseWindow* window = self.Get()) {
            window->OpenAnimDone();
        }
    });
}

void BaseWindow::PlayCloseAnim()
{
    StopAnim();
    WindowInfo& info = windowInfo();
    eng::Transform& tr = transform();
    eng::AlphaGroup* group = canvasGroup.Get();
    const float time = info.animTime;
    switch (info.closeAnimType) {
    case OpenAnimType::None:
        OnClose();
        return;
    case OpenAnimType::Position:
        tr.SetLocalPosition(info.openPos);
        tweener = eng::Tweens::LocalMove(tr, info.defaultPos, time);
        break;
    case OpenAnimType::Scale:
        // No start value is set, so closing a window that is still growing at scale 0.4 shrinks it
        // from 0.4. The fades work alike, while Position jumps to openPos first.
        tweener = eng::Tweens::Scale(tr, 0.0f, time);
        break;
    case OpenAnimType::Alpha:
        if (!group) {
            OnClose();
            return;
        }
        tweener = eng::Tweens::Fade(*group, 0.0f, time);
        break;
    case OpenAnimType::ScaleAndAlpha:
        tweener = eng::Tweens::Scale(tr, 0.0f, time);
        if (group) {
            alphaTweener = eng::Tweens::Fade(*group, 0.0f, time).SetUpdate(true);
        }
        break;
    case OpenAnimType::Custom:
    default:
        OnClose();
        spdlog::error("未实现");
        return;
    }
    const eng::Ref<BaseWindow> self(this);
    tweener.SetUpdate(true).OnComplete([self] {
        if (BaseWindow* window = self.Get()) {
            window->CloseAnimDone();
        }
    });
}

void BaseWindow::AddMask()
{
    if (!windowInfo().mask) {
        return;
    }
    // A window reopened during its closing animation never reached OnClose and still holds its old
    // backdrop, which is given back before a new one is taken.
    if (mask) {
        mask->ClearData();
        mask = nullptr;
    }
    mask = WindowMgr::Instance().GetMaskView(transform());
}

void BaseWindow::AddClose()
{
    if (!windowInfo().closeOnEmpty || emptyClose) {
        return;
    }
    eng::GameObject* catcher = WindowMgr::Instance().InstantiateTemplate(WindowMgr::WINDOW_CLOSE);
    if (!catcher) {
        return;
    }
    catcher->layer = gameObject().layer;
    catcher->SetName("EmptyClose");
    catcher->transform().SetParent(&transform(), false);
    // As first sibling the catcher lies beneath the window's other children, so it gets only the
    // clicks they leave.
    catcher->transform().SetAsFirstSibling();
    emptyClose = catcher;
    if (auto* button = catcher->GetComponent<eng::Button>()) {
        button->onClick.RemoveAllListeners();
        const eng::Ref<BaseWindow> self(this);
        button->onClick.AddListener([self] {
            if (BaseWindow* window = self.Get()) {
                window->CloseWindow();
            }
        });
    } else {
        spdlog::error("The click catcher {} has no button", WindowMgr::WINDOW_CLOSE);
    }
}
