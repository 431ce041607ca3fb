#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Quorzy {

// Starts the crash handler and, when it reports a crash, writes the preferences to disk before anything
// else. On the desktop the handler catches fatal signals and std::terminate.
class CrashCallBack : public eng::Component {
    ENG_COMPONENT("CrashCallBack")

public:
    static constexpr const char* RoutinesClassPath = "com.qz.carshcatch.CrashHandler";

    void Awake() override;
    void Init();

    // Called by the handler.
    static void CarshInitCallBack();
    static void CarshCallBack();
    static void CarshHandle();
};

}  // namespace Quorzy
