#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "UI/Framework/ButtonBinding.h"

namespace eng {
class Button;
class GameObject;
class Image;
}  // namespace eng

class ShopItemInfo;

// One item's cell in the shop window: its picture, and whether it is locked, in use or new.
class ShopItemView {
public:
    // What a press on a locked item does (the window shows how to unlock it).
    using LockedClick = std::function<void(ShopItemInfo&)>;

    ShopItemView(eng::GameObject& itemGo, LockedClick onLockedClick);

    // Keeps the item and shows the cell as the item stands now.
    void SetData(ShopItemInfo* itemInfo);
    void ClearData();
    void Refresh() {}
    // An unlocked item that is not in use becomes the one in use; a locked one shows how to unlock it.
    void OnClick();

    eng::GameObject* itemGo() const { return m_itemGo.Get(); }
    const ShopItemInfo* shopItemInfo() const { return m_shopItemInfo; }

    // The picture of an item: "item_<id>" of the UI atlas.
    static std::string SpriteOf(int itemId);

private:
    void Show(bool locked, bool inUse, bool isNew);

    eng::Ref<eng::GameObject> m_itemGo;
    ShopItemInfo* m_shopItemInfo = nullptr;
    eng::Ref<eng::Button> btnClick;
    eng::Ref<eng::Image> imgIcon;
    eng::Ref<eng::GameObject> lockGo;
    eng::Ref<eng::GameObject> inUseGo;
    eng::Ref<eng::GameObject> newGo;
    LockedClick m_onLockedClick;
    ButtonBinding m_clickBinding;
};
