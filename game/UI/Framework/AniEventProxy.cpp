/*
 * Turns the animation event named "AniOver" into a call to the aniOver listeners, ignoring other
 * names.
 */
#include "UI/Framework/AniEventProxy.h"

ENG_REGISTER_COMPONENT(AniEventProxy)

void AniEventProxy::OnAnimationEvent(const std::string& name)
{
    if (name == "AniOver") {
        AniOver();
    }
}

void AniEventProxy::AniOver()
{
    if (aniOver.ListenerCount() > 0) {
        aniOver.Invoke();
    }
}
