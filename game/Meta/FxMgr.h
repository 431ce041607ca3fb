#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

namespace eng {
class GameObject;
}

// Plays pooled particle effects ("Particle/<name>") at a world position on FxPlay; each instance goes
// back to the pool after a fixed time, whatever its own length.
class FxMgr : public Singleton<FxMgr> {
public:
    static constexpr const char* FX_PATH = "Particle";
    static constexpr float FX_LIFE = 2.0f;

    void Init() { InitMsg(); }
    void Clear() { ClearMsg(); }
    void InitMsg();
    void ClearMsg();

    // _objs[0] the effect's name, _objs[1] the world position.
    void OnFxPlay(const SendArgs& _objs);
    // The same without the bus; the instance, or nullptr when the effect does not exist.
    eng::GameObject* Play(const std::string& name, const glm::vec3& position);

private:
    friend class Singleton<FxMgr>;
    FxMgr() = default;
};
