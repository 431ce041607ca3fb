#pragma once

namespace Quorzy {

// The desktop crash handler: on a fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort) it calls CrashCallBack::CarshCallBack, on std::terminate CarshHandle, and then
// lets the process end as it would have. What runs in the handler is best effort: a crash may leave the
// process unable to do more.
class DesktopCrashHandler {
public:
    // Installs the handlers once; reports through CrashCallBack::CarshInitCallBack.
    static void Init();
    static bool IsInstalled();
};

}  // namespace Quorzy
