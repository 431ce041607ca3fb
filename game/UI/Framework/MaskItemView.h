#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "UI/Framework/UIMaskState.h"

// One pooled dimming backdrop, lent to a window while it is open.
class MaskItemView {
public:
    explicit MaskItemView(eng::GameObject* _itemGO);

    // Places the backdrop right behind the window, in the window's layer, and marks it lent.
    void SetData(eng::Transform& winTR);
    // Back to the pool: free and hidden, kept for the next window.
    void ClearData();

    eng::Ref<eng::GameObject> ItemGO;
    UIMaskState State = UIMaskState::None;
};
