#pragma once

#include <string>
#include <string_view>

#include "engine/anim/Routine.h"
#include "Frame/SingletonMonoBehavior.h"

// The host on which managers, views and the board run their routines.
class CoDelegator : public SingletonMonoBehavior<CoDelegator> {
    ENG_COMPONENT("CoDelegator")
public:
    static eng::RoutineHandle StartCoroutine(eng::Routine routine, std::string name = {});
    static void StopCoroutine(const eng::RoutineHandle& routine);
    static void StopCoroutine(std::string_view name);
    static void StopAllCoroutines();
};
