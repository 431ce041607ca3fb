/*
 * Decides whether one shop item is locked, usable or in use, and produces the texts that explain
 * its condition. The state is a cached result of the stored unlock flag and ShopMgr's item in use,
 * so a change to either shows only after Refresh. TryUnLockItem does not unlock by itself: it
 * sends a message, ShopMgr answers it, and UnLock then writes the flag.
 */
#include "Meta/ShopItemInfo.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/RefLanguage.h"
#include "Frame/Send.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/ShopMgr.h"
#include "Meta/TaskMgr.h"

namespace {

void LogUndefined(UnLockType type) { spdlog::error("not define type:{}", static_cast<int>(type)); }

}  // namespace

ShopItemInfo::ShopItemInfo(const RefShop& _refShop) : m_refShop(_refShop) { Refresh(); }

// The item id is appended to the prefix, so item 7 has the key "UnLockItemId7".
std::string ShopItemInfo::UnlockKey(std::int32_t itemId) { return fmt::format("{}{}", UNLOCK_KEY, itemId); }

std::string ShopItemInfo::NewItemKey(std::int32_t itemId) { return fmt::format("{}{}", NEW_ITEM_KEY, itemId); }

void ShopItemInfo::Refresh()
{
    m_itemState = LocalSave::GetBool(UnlockKey(m_refShop.ItemId)) ? ShopItemState::CanUse : ShopItemState::Lock;
    // Checked last so that being in use overrides whatever the flag gave.
    if (ShopMgr::Instance().UseItemId() == m_refShop.ItemId) {
        m_itemState = ShopItemState::InUse;
    }
}

bool ShopItemInfo::CanUnLock() const
{
    switch (m_refShop.UnLockType) {
    case UnLockType::None:
        return true;
    case UnLockType::Gold:
        return CurrencyMgr::Instance().Gold() >= m_refShop.Param;
    case UnLockType::Task:
        return TaskMgr::Instance().TaskHasComplete(m_refShop.Param);
    }
    // Reached only by a value outside the enum's cases, such as a bad table entry; the condition
    // then counts as not met.
    LogUndefined(m_refShop.UnLockType);
    return false;
}

void ShopItemInfo::UnLock()
{
    // The flag goes first because Refresh reads it back, and the message needs the refreshed
    // state.
    LocalSave::SetBool(UnlockKey(m_refShop.ItemId), true);
    Refresh();
    Send::SendMsg(SendType::UnLockItemSuccess, {SendValue(m_itemState)});
}

UnLockItemResult ShopItemInfo::TryUnLockItem()
{
    if (m_itemState != ShopItemState::Lock) {
        return UnLockItemResult::Unlocked;
    }
    if (!CanUnLock()) {
        return UnLockItemResult::Fail;
    }
    // ShopMgr finds the item by this id and tests CanUnLock again before it unlocks.
    Send::SendMsg(SendType::TryUnLockItem, {SendValue(m_refShop.ItemId)});
    return UnLockItemResult::Success;
}

bool ShopItemInfo::HasNewItem() const
{
    // A mark that was never stored reads as true, so a freshly unlocked item counts as new; an
    // item in use does not.
    return m_itemState == ShopItemState::CanUse && LocalSave::GetBool(NewItemKey(m_refShop.ItemId), true);
}

std::vector<std::string> ShopItemInfo::DescArgs() const
{
    switch (m_refShop.UnLockType) {
    case UnLockType::None:
        return {};
    case UnLockType::Gold:
        return {fmt::to_string(m_refShop.Param)};
    case UnLockType::Task: {
        // The task list exists only once the task manager has been started; the table has the condition too.
        const TaskInfo* task = TaskMgr::Instance().GetTaskInfo(m_refShop.Param);
        const RefTask* row = task ? &task->refTask() : RefTask::GetRef(m_refShop.Param);
        return {fmt::to_string(row ? row->Condition : 0)};
    }
    }
    LogUndefined(m_refShop.UnLockType);
    return {};
}

std::string ShopItemInfo::GetDesc() const
{
    // Without this check an unknown type would still have its description looked up, with no
    // arguments.
    const bool known = m_refShop.UnLockType == UnLockType::None || m_refShop.UnLockType == UnLockType::Gold ||
                       m_refShop.UnLockType == UnLockType::Task;
    if (!known) {
        LogUndefined(m_refShop.UnLockType);
        return {};
    }
    const std::vector<std::string> args = DescArgs();
    return RefLanguage::GetValueParam(m_refShop.Desc, args);
}

std::string ShopItemInfo::GetProgress() const
{
    // The pattern is picked at run time, so fmt needs the runtime wrapper below. With 120 gold and
    // a Param of 100 the result is "<color=#00FF00>120</color>/100".
    const char* pattern = CanUnLock() ? "<color=#00FF00>{}</color>/{}" : "<color=#FF0000>{}</color>/{}";
    switch (m_refShop.UnLockType) {
    case UnLockType::None:
        return {};
    case UnLockType::Gold:
        return fmt::format(fmt::runtime(pattern), CurrencyMgr::Instance().Gold(), m_refShop.Param);
    case UnLockType::Task: {
        const TaskInfo* task = TaskMgr::Instance().GetTaskInfo(m_refShop.Param);
        // The table cannot stand in here as it does in DescArgs, because the current value comes
        // from the TaskInfo.
        if (!task) {
            spdlog::error("taskinfo is null:{}", m_refShop.Param);
            return {};
        }
        return fmt::format(fmt::runtime(pattern), task->CurValue(), task->refTask().Condition);
    }
    }
    LogUndefined(m_refShop.UnLockType);
    return {};
}
