/*
 * Runs coroutines for static callers by hosting them on the one instance. Each static call goes
 * through Instance() and sets the hide flags again first, so a change made to them elsewhere lasts
 * only until the next call.
 */
#include "Services/QZCoDelegator.h"

#include "engine/anim/Routines.h"

namespace Quorzy {

ENG_REGISTER_COMPONENT(QZCoDelegator)

void QZCoDelegator::Awake()
{
    SingletonMonoBehavior::Awake();
    // Leaves before SetFlag, so a duplicate's object keeps its own flags.
    if (IsDuplicate()) {
        return;
    }
    SetFlag();
}

void QZCoDelegator::SetFlag()
{
    if (gameObject().hideFlags != eng::HideFlags::HideAndDontSave) {
        gameObject().hideFlags = eng::HideFlags::HideAndDontSave;
    }
}

eng::RoutineHandle QZCoDelegator::StartCoroutine(eng::Routine routine, std::string name)
{
    Instance().SetFlag();
    return eng::Routines::Start(Instance(), std::move(routine), std::move(name));
}

void QZCoDelegator::StopCoroutine(const eng::RoutineHandle& routine)
{
    Instance().SetFlag();
    eng::Routines::Stop(routine);
}

void QZCoDelegator::StopCoroutine(std::string_view name)
{
    Instance().SetFlag();
    eng::Routines::Stop(Instance(), name);
}

void QZCoDelegator::StopAllCoroutines()
{
    Instance().SetFlag();
    eng::Routines::StopAll(Instance());
}

}  // namespace Quorzy
