/*
 * Gives a pooled hole the look of the gecko that sinks into it. Awake finds the renderer and Load
 * fills the material list, so both must have run before SetData can change anything.
 */
#include "Board/HoleProxy.h"

#include <spdlog/spdlog.h>

#include "Board/ColorProxy.h"
#include "Data/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/world/MeshRenderer.h"

ENG_REGISTER_COMPONENT(HoleProxy)

void HoleProxy::Awake()
{
    eng::Transform* model = transform().Find(MODEL_PATH);
    mesh = model ? model->gameObject().GetComponent<eng::MeshRenderer>() : nullptr;
    if (!mesh) {
        spdlog::error("HoleProxy on {}: no renderer at {}", gameObject().name(), MODEL_PATH);
    }
}

void HoleProxy::Load(const nlohmann::json& s) { ColorProxy::ReadMaterials(s, "materials", materials); }

void HoleProxy::SetData(int index)
{
    eng::MeshRenderer* renderer = mesh.Get();
    // Awake has already logged the missing renderer, so this stays silent.
    if (!renderer) {
        return;
    }
    // A bad index or an empty slot leaves the current material on the renderer.
    if (index < 0 || index >= static_cast<int>(materials.size()) || !materials[static_cast<std::size_t>(index)]) {
        spdlog::error("HoleProxy: no material for colour {}", index);
        return;
    }
    renderer->SetSharedMaterial(materials[static_cast<std::size_t>(index)]);
}

void HoleProxy::ClearData() { ObjectPool::Instance().Recycle(&gameObject()); }
