/*
 * Chooses sleeping pose 1 or 2 on enable, then adds up frame time and, once interval is reached,
 * plays a stir and draws the Sleep_1 flag again. Without an Animator nothing is played or set.
 */
#include "Board/SleepGeckoProxy.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"

ENG_REGISTER_COMPONENT(SleepGeckoProxy)

void SleepGeckoProxy::Awake() { animator = gameObject().GetComponent<eng::Animator>(); }

void SleepGeckoProxy::OnEnable() { PickSleepPose(true); }

void SleepGeckoProxy::Update()
{
    time += eng::Time::deltaTime();
    if (time < interval) {
        return;
    }
    time = 0.0f;
    if (eng::Animator* a = animator.Get()) {
        a->Play("GeckoClickSleep_1");
    }
    PickSleepPose(false);
}

void SleepGeckoProxy::Load(const nlohmann::json& s) { interval = s.value("interval", interval); }

void SleepGeckoProxy::PickSleepPose(bool playPose)
{
    eng::Animator* a = animator.Get();
    if (!a) {
        return;
    }
    // The upper bound is exclusive, so v is 1 or 2.
    const int v = eng::Random::Range(1, 3);
    if (playPose) {
        a->Play(fmt::format("GeckoSleep_{}", v));
    }
    a->SetBool("Sleep_1", v == 1);
}
