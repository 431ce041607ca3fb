/*
 * Shows one shop item in a list cell and handles presses on it. SetData keeps a pointer to the
 * item and sets the picture and the markers; ClearData drops the pointer and hides the cell, after
 * which OnClick does nothing. A press on a locked item goes to the callback given at construction,
 * and a press on an unlocked one selects it through ShopMgr.
 */
#include "UI/Screens/ShopItemView.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "Meta/ShopItemInfo.h"
#include "Meta/ShopMgr.h"
#include "Meta/SoundMgr.h"

namespace {

eng::GameObject* ShopItemViewChild(eng::GameObject& parent, std::string_view path)
{
    eng::Transform* child = parent.transform().Find(path);
    return child ? &child->gameObject() : nullptr;
}

}  // namespace

ShopItemView::ShopItemView(eng::GameObject& itemGo, LockedClick onLockedClick)
    : m_itemGo(&itemGo), m_onLockedClick(std::move(onLockedClick))
{
    // The button sits on the cell's own object; the other controls are looked up by path beneath
    // it.
    btnClick = itemGo.GetComponent<eng::Button>();
    imgIcon = Util::GetChildControl<eng::Image>(&itemGo, "imgIcon");
    lockGo = ShopItemViewChild(itemGo, "imgLock");
    inUseGo = ShopItemViewChild(itemGo, "imgInUse");
    newGo = ShopItemViewChild(itemGo, "imgNew");
    if (!btnClick || !imgIcon || !lockGo || !inUseGo || !newGo) {
        spdlog::error("ShopItemView: {} lacks its button, imgIcon, imgLock, imgInUse or imgNew", itemGo.name());
    }
    m_clickBinding.Bind(btnClick.Get(), [this] { OnClick(); });
}

std::string ShopItemView::SpriteOf(int itemId) { return fmt::format("item_{}", itemId); }

void ShopItemView::SetData(ShopItemInfo* itemInfo)
{
    // Held without ownership, so the item must outlive its time in this cell.
    m_shopItemInfo = itemInfo;
    if (eng::GameObject* go = m_itemGo.Get()) {
        go->SetActive(true);
    }
    if (!itemInfo) {
        return;
    }
    const int id = itemInfo->refShop().ItemId;
    Util::SetSprite(imgIcon.Get(), SpriteOf(id), "UI");
    // The lock comes from the item's stored state, but "in use" is decided by comparing ids with
    // ShopMgr, for the reason given in OnClick.
    Show(itemInfo->itemState() == ShopItemState::Lock, ShopMgr::Instance().UseItemId() == id,
         itemInfo->HasNewItem());
}

void ShopItemView::ClearData()
{
    m_shopItemInfo = nullptr;
    if (eng::GameObject* go = m_itemGo.Get()) {
        go->SetActive(false);
    }
}

void ShopItemView::Show(bool locked, bool inUse, bool isNew)
{
    if (eng::GameObject* go = lockGo.Get()) {
        go->SetActive(locked);
    }
    if (eng::GameObject* go = inUseGo.Get()) {
        go->SetActive(inUse);
    }
    if (eng::GameObject* go = newGo.Get()) {
        // The in-use marker wins: an item that is both new and in use shows only that it is in
        // use.
        go->SetActive(isNew && !inUse);
    }
}

void ShopItemView::OnClick()
{
    if (!m_shopItemInfo) {
        return;
    }
    SoundMgr::Instance().PlaySound("Tap");
    ShopMgr& shop = ShopMgr::Instance();
    const int id = m_shopItemInfo->refShop().ItemId;
    // States are worked out when the list is built, so the item in use at start-up still reads InUse after
    // another has been chosen; the store says which one is in use now.
    if (m_shopItemInfo->itemState() == ShopItemState::Lock) {
        if (m_onLockedClick) {
            m_onLockedClick(*m_shopItemInfo);
        }
    } else if (shop.UseItemId() != id) {
        // Reached only when another item is in use, so pressing the current one plays the sound
        // and changes nothing.
        shop.SetUseItemId(id);
    }
}
