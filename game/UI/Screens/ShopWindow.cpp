#include "UI/Screens/ShopWindow.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Frame/Send.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/ShopMgr.h"
#include "Meta/SoundMgr.h"

ENG_REGISTER_COMPONENT(ShopWindow)

void ShopWindow::InitCtrl()
{
    if (eng::Transform* parent = transform().Find("Panel/items")) {
        items = &parent->gameObject();
    }
    if (eng::Transform* prefab = transform().Find("Panel/items/item")) {
        itemPrefab = &prefab->gameObject();
        prefab->gameObject().SetActive(false);
    }
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "btnClose");
    txtGold = Util::GetChildControl<eng::Label>(&gameObject(), "Panel/gold/txtGold");
    if (eng::Transform* box = transform().Find("ItemInfo")) {
        m_itemInfoView = std::make_unique<ItemInfoView>(box->gameObject());
    }
    if (!items || !itemPrefab || !btnClose || !m_itemInfoView) {
        spdlog::error("ShopWindow: Panel/items, Panel/items/item, btnClose or ItemInfo is missing");
    }
}

void ShopWindow::OnPreOpen()
{
    RefreshList();
    ShowGold();
}

void ShopWindow::InitMsg()
{
    m_closeBinding.Bind(btnClose.Get(), [this] { OnCloseClick(); });
    Send::RegisterMsg(SendType::UseItemChange, BroadcastCallBack(this, &ShopWindow::OnUseItemChange));
    Send::RegisterMsg(SendType::UnLockItemSuccess, BroadcastCallBack(this, &ShopWindow::OnUnLockItem));
    Send::RegisterMsg(SendType::GoldChange, BroadcastCallBack(this, &ShopWindow::OnGoldChange));
}

void ShopWindow::ClearMsg()
{
    m_closeBinding.Unbind();
    Send::UnregisterMsg(SendType::UseItemChange, BroadcastCallBack(this, &ShopWindow::OnUseItemChange));
    Send::UnregisterMsg(SendType::UnLockItemSuccess, BroadcastCallBack(this, &ShopWindow::OnUnLockItem));
    Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack(this, &ShopWindow::OnGoldChange));
}

void ShopWindow::OnUseItemChange(const SendArgs& /*objs*/) { RefreshList(); }

void ShopWindow::OnUnLockItem(const SendArgs& /*objs*/) { RefreshList(); }

void ShopWindow::OnGoldChange(const SendArgs& /*objs*/) { ShowGold(); }

void ShopWindow::RefreshList()
{
    std::deque<ShopItemInfo>& list = ShopMgr::Instance().itemInfoList();
    eng::GameObject* prefab = itemPrefab.Get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == m_itemProxyList.size()) {
            if (!prefab || !items) {
                return;
            }
            eng::GameObject* cell = eng::GameObject::Instantiate(*prefab, &items.Get()->transform());
            cell->SetName(fmt::format("item{}", i + 1));
            m_itemProxyList.push_back(std::make_unique<ShopItemView>(*cell, [this](ShopItemInfo& item) {
                if (m_itemInfoView) {
                    m_itemInfoView->OpenInfo(&item);
                }
            }));
        }
        m_itemProxyList[i]->SetData(&list[i]);
    }
    for (std::size_t i = list.size(); i < m_itemProxyList.size(); ++i) {
        m_itemProxyList[i]->ClearData();
    }
}

void ShopWindow::ShowGold()
{
    if (eng::Label* label = txtGold.Get()) {
        label->SetText(fmt::format("{}", CurrencyMgr::Instance().Gold()));
    }
}

void ShopWindow::OnCloseClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    CloseWindow();
}
