#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Data/RefShop.h"
#include "Meta/ShopItemState.h"
#include "Meta/UnLockItemResult.h"

// One collectable item of the shop table: locked until its condition holds (none, a gold amount reached
// without spending it, or a task completed); unlocking is for good.
class ShopItemInfo {
public:
    static constexpr std::string_view UNLOCK_KEY = "UnLockItemId";
    static constexpr std::string_view NEW_ITEM_KEY = "NewItemId";

    // Refreshes at once.
    explicit ShopItemInfo(const RefShop& _refShop);

    // Unlocked or locked from the flag; the item in use is InUse.
    void Refresh();
    bool CanUnLock() const;
    // Sets the flag, refreshes and sends UnLockItemSuccess (the new state). Takes no gold.
    void UnLock();
    // From the item's view: Unlocked when it is not locked, Fail when the condition does not hold, else
    // TryUnLockItem is sent (the shop unlocks it at once) and Success.
    UnLockItemResult TryUnLockItem();
    // Unlocked and not yet seen (nothing clears that mark).
    bool HasNewItem() const;
    // The description in the current language with the gold amount or the task's condition in {0}.
    std::string GetDesc() const;
    // What GetDesc fills in: the gold amount or the task's condition; nothing for an item of type None.
    std::vector<std::string> DescArgs() const;
    // "<color=#00FF00>{0}</color>/{1}" when it can be unlocked, red otherwise; empty for an item of type None.
    std::string GetProgress() const;

    const RefShop& refShop() const { return m_refShop; }
    ShopItemState itemState() const { return m_itemState; }

    static std::string UnlockKey(std::int32_t itemId);
    static std::string NewItemKey(std::int32_t itemId);

private:
    RefShop m_refShop;
    ShopItemState m_itemState = ShopItemState::Lock;
};
