/*
 * Owns the shop's item entries and unlocks them on two messages: a request for one item, whose
 * condition is checked again, and a completed task, which unlocks its items without that check.
 * Init builds the entries before it registers, so a handler finds the list filled. The id of the
 * item in use lives in the local store, not in a member.
 */
#include "Meta/ShopMgr.h"

#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/RefShop.h"
#include "Frame/Send.h"

void ShopMgr::Init()
{
    InitList();
    Send::RegisterMsg(SendType::TryUnLockItem, BroadcastCallBack(this, &ShopMgr::OnUnLockItem));
    Send::RegisterMsg(SendType::TaskComplete, BroadcastCallBack(this, &ShopMgr::OnTaskComplete));
}

void ShopMgr::Clear()
{
    Send::UnregisterMsg(SendType::TryUnLockItem, BroadcastCallBack(this, &ShopMgr::OnUnLockItem));
    Send::UnregisterMsg(SendType::TaskComplete, BroadcastCallBack(this, &ShopMgr::OnTaskComplete));
}

void ShopMgr::InitList()
{
    // Rebuilding destroys the old entries, so pointers from GetItemInfo must not be kept across
    // this call.
    m_itemInfoList.clear();
    for (const RefShop& row : RefShop::cacheMap()) {
        m_itemInfoList.emplace_back(row);
    }
}

std::int32_t ShopMgr::UseItemId() const { return LocalSave::GetInt(USE_ITEM_ID, 0); }

void ShopMgr::SetUseItemId(std::int32_t itemId)
{
    // Stored before the message, so a listener that calls UseItemId reads the new id.
    LocalSave::SetInt(USE_ITEM_ID, itemId);
    Send::SendMsg(SendType::UseItemChange, {SendValue(itemId)});
}

void ShopMgr::TryUnLockItem(std::int32_t itemId)
{
    ShopItemInfo* item = GetItemInfo(itemId);
    if (!item) {
        spdlog::error("iteminfo is null:{}", itemId);
        return;
    }
    if (!item->CanUnLock()) {
        spdlog::error("Condition is Fail:{}", itemId);
        return;
    }
    item->UnLock();
}

ShopItemInfo* ShopMgr::GetItemInfo(std::int32_t itemId)
{
    for (ShopItemInfo& item : m_itemInfoList) {
        if (item.refShop().ItemId == itemId) {
            return &item;
        }
    }
    return nullptr;
}

bool ShopMgr::HasNewItem() const
{
    for (const ShopItemInfo& item : m_itemInfoList) {
        if (item.HasNewItem()) {
            return true;
        }
    }
    return false;
}

void ShopMgr::OnUnLockItem(const SendArgs& objs) { TryUnLockItem(ArgAt(objs, 0).AsInt()); }

void ShopMgr::OnTaskComplete(const SendArgs& objs)
{
    const std::int32_t taskId = ArgAt(objs, 0).AsInt();
    // Lives until the method returns, so the flags of several items unlocked by one task belong to
    // one transaction.
    const eng::Prefs::Transaction step;
    for (ShopItemInfo& item : m_itemInfoList) {
        // The type is tested as well because Param is an amount for gold items: task 5 must not
        // unlock an item that needs 5 gold.
        if (item.refShop().UnLockType == UnLockType::Task && item.refShop().Param == taskId) {
            item.UnLock();
        }
    }
}
