#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/anim/Routine.h"

namespace eng {

class Component;

// Runs every started routine, on the main thread, once per frame after the per-frame updates.
//
// A routine ends when it returns, when it is stopped, when an exception escapes it (logged with its
// name), or when its host component or the host's object is destroyed. Deactivating the host's object
// stops its routines at the next tick, as the usual engines do; merely disabling the host component does not.
class Routines {
public:
    // Runs the routine at once up to its first wait. A host whose object is inactive starts nothing
    // (logged), as with the usual engines; the handle is then empty.
    static RoutineHandle Start(Component& host, Routine routine, std::string name = {});

    static void Stop(RoutineHandle handle);
    // Every routine of the host started under that name.
    static void Stop(const Component& host, std::string_view name);
    static void StopAll(const Component& host);
    static bool IsRunning(RoutineHandle handle);

    // Resumes every routine whose wait is over, in the order they were started. Routines started
    // during the tick first resume at the next one.
    static void Tick();

    static std::size_t Count();
    // Ends every routine without resuming it (tests, shutdown).
    static void Reset();
};

}  // namespace eng
