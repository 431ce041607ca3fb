/*
 * Catches fatal signals and std::terminate, reports through CrashCallBack, then lets the process
 * die. Init installs both hooks, which share g_handling, so whichever runs first does the
 * reporting.
 */
#include "Services/DesktopCrashHandler.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "Services/CrashCallBack.h"

namespace Quorzy {

namespace {

bool g_installed = false;
volatile std::sig_atomic_t g_handling = 0;
std::terminate_handler g_previousTerminate = nullptr;

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void OnFatalSignal(int signal)
{
    // A second fault while handling the first ends the process at once (SA_RESETHAND restored the default).
    if (g_handling == 0) {
        // Set before the report, so that a fault inside it does not start another.
        g_handling = 1;
        CrashCallBack::CarshCallBack();
    }
    // With the default action back, raising the signal again ends the process with its original
    // cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void OnTerminate()
{
    if (g_handling == 0) {
        g_handling = 1;
        CrashCallBack::CarshHandle();
    }
    if (g_previousTerminate) {
        g_previousTerminate();
    }
    // abort raises SIGABRT, which is also caught, but g_handling is already set, so the crash is
    // not reported again.
    std::abort();
}

}  // namespace

void DesktopCrashHandler::Init()
{
    // Installing twice would save OnTerminate as its own predecessor, and it would then call
    // itself without end.
    if (g_installed) {
        CrashCallBack::CarshInitCallBack();
        return;
    }
    // Its own stack, so that a stack overflow can still be reported.
    static std::vector<char> altStack(1 << 16);
    stack_t stack{};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : FATAL_SIGNALS) {
        sigaction(signal, &action, nullptr);
    }
    g_previousTerminate = std::set_terminate(&OnTerminate);
    g_installed = true;
    CrashCallBack::CarshInitCallBack();
}

bool DesktopCrashHandler::IsInstalled() { return g_installed; }

}  // namespace Quorzy
