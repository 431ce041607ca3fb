#pragma once

#include "engine/core/Ref.h"
#include "UI/Framework/ButtonBinding.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace eng

class ShopItemInfo;

// The box that tells how a locked item is unlocked, how far the player has come, and unlocks it when it can.
class ItemInfoView {
public:
    // Hidden until an item is opened in it.
    explicit ItemInfoView(eng::GameObject& go);

    void OpenInfo(ShopItemInfo* itemInfo);
    // Unlocks the item when its condition holds, and then closes.
    void OnUnLockClick();
    void OnCloseClick();

    bool IsOpen() const;
    const ShopItemInfo* itemInfo() const { return m_itemInfo; }

private:
    void Hide();

    eng::Ref<eng::GameObject> m_go;
    ShopItemInfo* m_itemInfo = nullptr;
    eng::Ref<eng::Label> txtDesc;
    eng::Ref<eng::Label> txtProgress;
    eng::Ref<eng::Image> imgIcon;
    eng::Ref<eng::Button> btnClose;
    eng::Ref<eng::Button> btnUnLock;
    ButtonBinding m_closeBinding;
    ButtonBinding m_unlockBinding;
};
