/*
 * Turns an effect request, from the message bus or a direct call, into a pooled instance that is
 * placed, restarted and handed to a coroutine that recycles it later. Callers get the instance
 * back but share it with that coroutine.
 */
#include "Meta/FxMgr.h"

#include <vector>

#include <spdlog/spdlog.h>

#include "Data/ObjectPool.h"
#include "engine/anim/Routine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ParticleEmitter.h"
#include "Frame/CoDelegator.h"
#include "Frame/Send.h"

namespace {

eng::Routine RecycleLater(eng::Ref<eng::GameObject> fx, float seconds)
{
    co_await eng::WaitSeconds{seconds};
    // Looked up only after the wait, because the object may have been destroyed meanwhile; then
    // nothing is left to recycle.
    if (eng::GameObject* go = fx.Get()) {
        ObjectPool::Instance().Recycle(go);
    }
}

// A reused instance has been awake before, so its emitters must be started again by hand.
void Restart(eng::GameObject& fx)
{
    std::vector<eng::ParticleEmitter*> emitters;
    fx.GetComponentsInChildren(emitters);
    for (eng::ParticleEmitter* e : emitters) {
        // Emitters not set to play on awake are left as they are.
        if (e->playOnAwake) {
            e->Clear();
            e->Play();
        }
    }
}

}  // namespace

void FxMgr::InitMsg() { Send::RegisterMsg(SendType::FxPlay, BroadcastCallBack(this, &FxMgr::OnFxPlay)); }

void FxMgr::ClearMsg() { Send::UnregisterMsg(SendType::FxPlay, BroadcastCallBack(this, &FxMgr::OnFxPlay)); }

void FxMgr::OnFxPlay(const SendArgs& _objs)
{
    Play(ArgAt(_objs, 0).AsString(), ArgAt(_objs, 1).AsVector3());
}

eng::GameObject* FxMgr::Play(const std::string& name, const glm::vec3& position)
{
    eng::GameObject* fx = ObjectPool::Instance().Get(FX_PATH, name);
    if (!fx) {
        spdlog::error("FxMgr: no effect {}/{}", FX_PATH, name);
        return nullptr;
    }
    // Moved before the restart, so the new particles start from the new place.
    fx->transform().SetPosition(position);
    Restart(*fx);
    CoDelegator::StartCoroutine(RecycleLater(fx, FX_LIFE));
    return fx;
}
