#include "UI/Framework/MaskItemView.h"

MaskItemView::MaskItemView(eng::GameObject* _itemGO) : ItemGO(_itemGO) {}

void MaskItemView::SetData(eng::Transform& winTR)
{
    eng::GameObject* item = ItemGO.Get();
    if (!item) {
        return;
    }
    item->layer = winTR.gameObject().layer;
    item->SetName("Mask");
    eng::Transform& tr = item->transform();
    tr.SetParent(winTR.parent(), false);
    // Directly behind the window: whichever side of it the backdrop came from, it ends one below.
    const int winIndex = winTR.GetSiblingIndex();
    const int itemIndex = tr.GetSiblingIndex();
    tr.SetSiblingIndex(itemIndex < winIndex ? winIndex - 1 : winIndex);
    State = UIMaskState::Use;
    item->SetActive(true);
}

void MaskItemView::ClearData()
{
    State = UIMaskState::None;
    if (eng::GameObject* item = ItemGO.Get()) {
        item->SetActive(false);
    }
}
