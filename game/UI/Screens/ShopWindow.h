#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Framework/ButtonBinding.h"
#include "UI/Framework/RowViews.h"
#include "UI/Screens/ItemInfoView.h"
#include "UI/Screens/ShopItemView.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng

// The collectable items: one cell per item of the shop list, the one in use marked, and the box that tells
// how a locked item is unlocked.
class ShopWindow : public BaseWindowWrapper<ShopWindow> {
    ENG_COMPONENT("ShopWindow")

public:
    // One cell per item, in list order; cells beyond the list are hidden.
    void RefreshList();
    void OnUseItemChange(const SendArgs& objs);
    void OnUnLockItem(const SendArgs& objs);
    void OnGoldChange(const SendArgs& objs);
    void OnCloseClick();

    const std::vector<std::unique_ptr<ShopItemView>>& itemProxyList() const { return m_itemProxyList.views(); }
    ItemInfoView* itemInfoView() const { return m_itemInfoView.get(); }

protected:
    void InitCtrl() override;
    void OnPreOpen() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    void ShowGold();

    RowViews<ShopItemView> m_itemProxyList;
    std::unique_ptr<ItemInfoView> m_itemInfoView;
    eng::Ref<eng::Button> btnClose;
    eng::Ref<eng::Label> txtGold;
    ButtonBinding m_closeBinding;
};
