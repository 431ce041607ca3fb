/*
 * Shows one day of the sign-in rewards and lets the player claim it. SetData stores the SignInfo
 * and Refresh draws the cell from it, while ClearData forgets it and hides the cell. A claim goes
 * through SignMgr, and the cell is then redrawn from the same SignInfo.
 */
#include "UI/Screens/SignItemView.h"

#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Meta/SignInfo.h"
#include "Meta/SignMgr.h"
#include "Meta/SoundMgr.h"

SignItemView::SignItemView(eng::GameObject& signGo) : m_signGo(&signGo)
{
    const eng::Transform* get = signGo.transform().Find("imgGet");
    imgGet = get ? &get->gameObject() : nullptr;
    btnCanGet = Util::GetChildControl<eng::Button>(&signGo, "btnCanGet");
    btnLock = Util::GetChildControl<eng::Button>(&signGo, "btnLock");
    txtDay = Util::GetChildControl<eng::Label>(&signGo, "txtDay");
    txtReward = Util::GetChildControl<eng::Label>(&signGo, "txtReward");
    if (!imgGet || !btnCanGet || !btnLock || !txtDay || !txtReward) {
        spdlog::error("SignItemView: {} lacks imgGet, btnCanGet, btnLock, txtDay or txtReward", signGo.name());
    }
    m_getBinding.Bind(btnCanGet.Get(), [this] { OnGetClick(); });
    m_lockBinding.Bind(btnLock.Get(), [this] { OnLockClick(); });
}

void SignItemView::SetData(const SignInfo* signInfo)
{
    // Only the pointer is kept, so the SignInfo must stay alive until ClearData or the next
    // SetData replaces it.
    m_signInfo = signInfo;
    if (eng::GameObject* go = m_signGo.Get()) {
        go->SetActive(true);
    }
    Refresh();
}

void SignItemView::ClearData()
{
    m_signInfo = nullptr;
    if (eng::GameObject* go = m_signGo.Get()) {
        go->SetActive(false);
    }
}

void SignItemView::Refresh()
{
    // Null before the first SetData and after ClearData; the controls are then left as they were.
    if (!m_signInfo) {
        return;
    }
    const SignState state = m_signInfo->signState();
    if (eng::Button* button = btnCanGet.Get()) {
        // The three controls exclude each other: CanSign shows the claim button, SignLock the lock
        // button and Signed the imgGet object. A state outside these would hide all three.
        button->gameObject().SetActive(state == SignState::CanSign);
    }
    if (eng::Button* button = btnLock.Get()) {
        button->gameObject().SetActive(state == SignState::SignLock);
    }
    if (eng::GameObject* go = imgGet.Get()) {
        go->SetActive(state == SignState::Signed);
    }
    if (eng::Label* label = txtReward.Get()) {
        label->SetText(fmt::to_string(m_signInfo->refSign().RewardNum));
    }
    Util::SetTextFormat(txtDay.Get(), "Day {0}", {fmt::to_string(m_signInfo->refSign().Day)});
}

void SignItemView::OnGetClick()
{
    if (!m_signInfo) {
        return;
    }
    SoundMgr::Instance().PlaySound("Tap");
    // The day number tells SignMgr which reward is meant. The outcome is not examined here:
    // Refresh reads signState() again, so the cell changes only if the state did.
    SignMgr::Instance().TrySign(m_signInfo->refSign().Day);
    Refresh();
}
