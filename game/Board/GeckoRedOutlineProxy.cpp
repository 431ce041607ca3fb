/*
 * Picks the outline mesh for a pooled node object and sends the object back to the pool when the
 * outline goes.
 */
#include "Board/GeckoRedOutlineProxy.h"

#include <spdlog/spdlog.h>

#include "Board/MeshProxy.h"
#include "Data/ObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/world/MeshFilter.h"

ENG_REGISTER_COMPONENT(GeckoRedOutlineProxy)

void GeckoRedOutlineProxy::Awake() { meshFilter = gameObject().GetComponent<eng::MeshFilter>(); }

void GeckoRedOutlineProxy::Load(const nlohmann::json& s) { MeshProxy::ReadMeshes(s, "meshes", meshes); }

void GeckoRedOutlineProxy::SetData(bool isTail)
{
    eng::MeshFilter* filter = meshFilter.Get();
    if (!filter || meshes.empty()) {
        spdlog::error("GeckoRedOutlineProxy on {}: no mesh holder or no meshes", gameObject().name());
        return;
    }
    // With a single mesh in the list, front and back are the same, so tail and body look alike.
    filter->SetSharedMesh(isTail ? meshes.back() : meshes.front());
}

void GeckoRedOutlineProxy::ClearData()
{
    gameObject().transform().SetParent(ObjectPool::Instance().PoolTrans());
    ObjectPool::Instance().Recycle(&gameObject());
}
