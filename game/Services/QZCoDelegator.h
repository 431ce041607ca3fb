#pragma once

#include <string>
#include <string_view>

#include "engine/anim/Routine.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// The services bundle's routine host; its object stays hidden and out of saved scenes.
class QZCoDelegator : public Bundles::Internal::SingletonMonoBehavior<QZCoDelegator> {
    ENG_COMPONENT("QZCoDelegator")
public:
    void Awake() override;

    static eng::RoutineHandle StartCoroutine(eng::Routine routine, std::string name = {});
    static void StopCoroutine(const eng::RoutineHandle& routine);
    static void StopCoroutine(std::string_view name);
    static void StopAllCoroutines();

    void SetFlag();
};

}  // namespace Quorzy
