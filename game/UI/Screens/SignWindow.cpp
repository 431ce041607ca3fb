#include "UI/Screens/SignWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "Frame/Send.h"
#include "Meta/SignMgr.h"
#include "Meta/SoundMgr.h"

ENG_REGISTER_COMPONENT(SignWindow)

void SignWindow::InitCtrl()
{
    if (eng::Transform* parent = transform().Find("panelDay")) {
        panelDay = &parent->gameObject();
    }
    if (eng::Transform* prefab = transform().Find("panelDay/dayPrefab")) {
        dayPrefab = &prefab->gameObject();
        prefab->gameObject().SetActive(false);
    }
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "btnClose");
    if (!panelDay || !dayPrefab || !btnClose) {
        spdlog::error("SignWindow: panelDay, panelDay/dayPrefab or btnClose is missing");
    }
}

void SignWindow::InitMsg()
{
    m_closeBinding.Bind(btnClose.Get(), [this] { OnCloseClick(); });
    Send::RegisterMsg(SendType::SignDayChange, BroadcastCallBack(this, &SignWindow::OnSignDayChange));
}

void SignWindow::ClearMsg()
{
    m_closeBinding.Unbind();
    Send::UnregisterMsg(SendType::SignDayChange, BroadcastCallBack(this, &SignWindow::OnSignDayChange));
}

void SignWindow::OnSignDayChange(const SendArgs& /*objs*/) { RefreshList(); }

void SignWindow::RefreshList()
{
    const std::deque<SignInfo>& list = SignMgr::Instance().signInfoList();
    eng::GameObject* prefab = dayPrefab.Get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == m_signProxyList.size()) {
            if (!prefab || !panelDay) {
                return;
            }
            eng::GameObject* cell = eng::GameObject::Instantiate(*prefab, &panelDay.Get()->transform());
            cell->SetName("day" + std::to_string(i + 1));
            m_signProxyList.push_back(std::make_unique<SignItemView>(*cell));
        }
        m_signProxyList[i]->SetData(&list[i]);
    }
    for (std::size_t i = list.size(); i < m_signProxyList.size(); ++i) {
        m_signProxyList[i]->ClearData();
    }
}

void SignWindow::OnCloseClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    CloseWindow();
}
