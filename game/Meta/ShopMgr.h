#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"
#include "Meta/ShopItemInfo.h"

// The collectable items of the shop table, and the one in use.
class ShopMgr : public Singleton<ShopMgr> {
public:
    static constexpr std::string_view USE_ITEM_ID = "UseItemID";

    // Builds the list, then listens to TryUnLockItem and TaskComplete.
    void Init();
    void Clear();

    void InitList();
    // Read from the store each time (0 when none is chosen).
    std::int32_t UseItemId() const;
    // Stored, then UseItemChange (item id).
    void SetUseItemId(std::int32_t itemId);

    // Unlocks the item when it exists and its condition holds; otherwise logs why not.
    void TryUnLockItem(std::int32_t itemId);
    ShopItemInfo* GetItemInfo(std::int32_t itemId);
    bool HasNewItem() const;

    // objs[0]: the item id.
    void OnUnLockItem(const SendArgs& objs);
    // objs[0]: the task id; every item unlocked by that task is unlocked, in list order, whatever its state.
    void OnTaskComplete(const SendArgs& objs);

    const std::deque<ShopItemInfo>& itemInfoList() const { return m_itemInfoList; }
    std::deque<ShopItemInfo>& itemInfoList() { return m_itemInfoList; }

private:
    friend class Singleton<ShopMgr>;
    ShopMgr() = default;

    std::deque<ShopItemInfo> m_itemInfoList;
};
