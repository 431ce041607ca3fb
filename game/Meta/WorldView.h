#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The board's backdrop scene: its object, transform and the "Sorting" child the board is drawn under.
struct WorldView {
    eng::Ref<eng::GameObject> go;
    eng::Transform* Tran = nullptr;
    eng::Transform* SortingTran = nullptr;

    WorldView() = default;
    explicit WorldView(eng::GameObject* object)
        : go(object),
          Tran(object ? &object->transform() : nullptr),
          SortingTran(object ? object->transform().Find("Sorting") : nullptr)
    {
    }
};
