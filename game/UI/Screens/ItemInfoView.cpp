/*
 * Fills and shows the info box of a shop item and answers its two buttons. OpenInfo remembers the
 * item and sets the texts, icon and unlock button from it; a press on unlock acts on that
 * remembered item, and Hide forgets it as the box closes. The controls are looked up once, in the
 * constructor, and each use tolerates a missing one.
 */
#include "UI/Screens/ItemInfoView.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "Meta/ShopItemInfo.h"
#include "Meta/SoundMgr.h"
#include "UI/Screens/ShopItemView.h"

ItemInfoView::ItemInfoView(eng::GameObject& go) : m_go(&go)
{
    txtDesc = Util::GetChildControl<eng::Label>(&go, "Message/info");
    txtProgress = Util::GetChildControl<eng::Label>(&go, "Message/process");
    imgIcon = Util::GetChildControl<eng::Image>(&go, "Message/icon");
    btnClose = Util::GetChildControl<eng::Button>(&go, "Button/btnOK");
    btnUnLock = Util::GetChildControl<eng::Button>(&go, "Button/btnUnlock");
    if (!txtDesc || !txtProgress || !btnClose || !btnUnLock) {
        spdlog::error("ItemInfoView: {} lacks Message/info, Message/process, Button/btnOK or Button/btnUnlock",
                      go.name());
    }
    // Both callbacks capture this view, so it has to stay at the same address while they are
    // bound.
    m_closeBinding.Bind(btnClose.Get(), [this] { OnCloseClick(); });
    m_unlockBinding.Bind(btnUnLock.Get(), [this] { OnUnLockClick(); });
    go.SetActive(false);
}

void ItemInfoView::OpenInfo(ShopItemInfo* itemInfo)
{
    m_itemInfo = itemInfo;
    if (eng::GameObject* go = m_go.Get()) {
        go->SetActive(true);
    }
    // With no item the box is shown but its contents stay untouched, and a press on unlock does
    // nothing.
    if (!itemInfo) {
        return;
    }
    // Set through its key, so the text follows a change of language while the box is open.
    Util::SetTextFormat(txtDesc.Get(), itemInfo->refShop().Desc, itemInfo->DescArgs());
    if (eng::Label* label = txtProgress.Get()) {
        label->SetText(itemInfo->GetProgress());
    }
    Util::SetSprite(imgIcon.Get(), ShopItemView::SpriteOf(itemInfo->refShop().ItemId), "UI");
    if (eng::Button* button = btnUnLock.Get()) {
        // The button is there only for an item in the Lock state; whether the item can be unlocked
        // yet changes just its sprite.
        button->gameObject().SetActive(itemInfo->itemState() == ShopItemState::Lock);
        // Pressable either way; it looks ready only when the condition holds.
        Util::SetSprite(button->gameObject().GetComponent<eng::Image>(),
                        itemInfo->CanUnLock() ? "btn_primary" : "btn_disabled", "UI");
    }
}

void ItemInfoView::OnUnLockClick()
{
    if (!m_itemInfo) {
        return;
    }
    SoundMgr::Instance().PlaySound("Tap");
    // Any other result leaves the box open on the same item, so the player can still read the
    // condition and progress.
    if (m_itemInfo->TryUnLockItem() == UnLockItemResult::Success) {
        Hide();
    }
}

void ItemInfoView::OnCloseClick()
{
    SoundMgr::Instance().PlaySound("Tap");
    Hide();
}

bool ItemInfoView::IsOpen() const
{
    const eng::GameObject* go = m_go.Get();
    return go && go->activeSelf();
}

void ItemInfoView::Hide()
{
    // The item is not owned here; dropping the pointer keeps a closed box from holding on to it.
    m_itemInfo = nullptr;
    if (eng::GameObject* go = m_go.Get()) {
        go->SetActive(false);
    }
}
