/*
 * Forwards starting and stopping of routines to eng::Routines, passing the singleton's Instance()
 * as host; only stopping by handle needs no host.
 */
#include "Frame/CoDelegator.h"

#include "engine/anim/Routines.h"

ENG_REGISTER_COMPONENT(CoDelegator)

eng::RoutineHandle CoDelegator::StartCoroutine(eng::Routine routine, std::string name)
{
    return eng::Routines::Start(Instance(), std::move(routine), std::move(name));
}

void CoDelegator::StopCoroutine(const eng::RoutineHandle& routine) { eng::Routines::Stop(routine); }

void CoDelegator::StopCoroutine(std::string_view name) { eng::Routines::Stop(Instance(), name); }

void CoDelegator::StopAllCoroutines() { eng::Routines::StopAll(Instance()); }
