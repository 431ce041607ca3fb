/*
 * Fills the shop window with item cells and keeps the list and the gold amount current. OnPreOpen
 * draws both, and from then on messages trigger the redraws: a change of the used item or an
 * unlock refreshes the list, a gold change only the amount. The cells share one ItemInfoView,
 * which opens when a locked item is pressed.
 */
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
    m_itemProxyList.Init(gameObject(), "Panel/items/item");
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "btnClose");
    txtGold = Util::GetChildControl<eng::Label>(&gameObject(), "Panel/gold/txtGold");
    // Without the ItemInfo object m_itemInfoView stays null, and a press on a locked item opens
    // nothing.
    if (eng::Transform* box = transform().Find("ItemInfo")) {
        m_itemInfoView = std::make_unique<ItemInfoView>(box->gameObject());
    }
    if (!btnClose || !m_itemInfoView) {
        spdlog::error("ShopWindow: btnClose or ItemInfo is missing");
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
    // These calls mirror InitMsg one for one; a message added there needs its counterpart here, or
    // its callback would keep pointing at this window.
    Send::UnregisterMsg(SendType::UseItemChange, BroadcastCallBack(this, &ShopWindow::OnUseItemChange));
    Send::UnregisterMsg(SendType::UnLockItemSuccess, BroadcastCallBack(this, &ShopWindow::OnUnLockItem));
    Send::UnregisterMsg(SendType::GoldChange, BroadcastCallBack(this, &ShopWindow::OnGoldChange));
}

// The whole list is refreshed because two cells are affected: the one that loses the in-use marker
// and the one that gains it.
void ShopWindow::OnUseItemChange(const SendArgs& /*objs*/) { RefreshList(); }

void ShopWindow::OnUnLockItem(const SendArgs& /*objs*/) { RefreshList(); }

void ShopWindow::OnGoldChange(const SendArgs& /*objs*/) { ShowGold(); }

void ShopWindow::RefreshList()
{
    m_itemProxyList.Show(ShopMgr::Instance().itemInfoList(), "item", [this](eng::GameObject& row) {
        // The inner callback tests m_itemInfoView at the time of the press, so cells can be built
        // whether or not the box was found.
        return std::make_unique<ShopItemView>(row, [this](ShopItemInfo& item) {
            if (m_itemInfoView) {
                m_itemInfoView->OpenInfo(&item);
            }
        });
    });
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
