#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/AnimationEventReceiver.h"
#include "engine/ui/UIEvent.h"

// Hands an animation's "AniOver" event to code (the battle window listens while it needs it).
class AniEventProxy : public eng::Component, public eng::IAnimationEventReceiver {
    ENG_COMPONENT("AniEventProxy")

public:
    void OnAnimationEvent(const std::string& name) override;
    void AniOver();

    eng::UIEvent<> aniOver;
};
