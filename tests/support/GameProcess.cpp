/*
 * Runs the game binary as a child through fork and execv and learns how it ended through waitpid.
 * The methods share m_pid, which is positive while a child is still to be reaped and -1 once Wait
 * or Finished has taken its status, so Kill and the destructor never signal a pid that was already
 * given back.
 */
#include "support/GameProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

GameProcess::Outcome OutcomeOf(int status)
{
    GameProcess::Outcome out;
    // Death by another signal, such as SIGSEGV, leaves killed false and exitCode at -1.
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}  // namespace

fs::path GameProcess::Binary()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "gecko-getaway";
}

GameProcess::GameProcess(const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<std::string> all{Binary().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        // The pointers lead into the strings of all, so that vector must not change before execv.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // Or the child would write out what the parent still holds in its buffers.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        std::FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (!out || ::dup2(::fileno(stdout), STDERR_FILENO) < 0) {
            // _Exit skips the exit handlers and static destructors inherited from the test
            // process. Code 99 means the log could not be set up, 98 below that execv failed.
            std::_Exit(99);
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execv(argv[0], argv.data());
        std::_Exit(98);
    }
}

GameProcess::~GameProcess()
{
    if (m_pid > 0) {
        Kill();
    }
}

GameProcess::Outcome GameProcess::Wait()
{
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return OutcomeOf(status);
}

bool GameProcess::Finished(double seconds, Outcome& out)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        // With WNOHANG a child still running gives 0, not its pid.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            out = OutcomeOf(status);
            return true;
        }
        // Tested after the poll, so even a wait of 0 seconds looks once.
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GameProcess::Kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Reaps the killed child, so no zombie is left, and resets m_pid.
        Wait();
    }
}

GameProcess::Outcome GameProcess::Run(const std::vector<std::string>& args, const fs::path& log)
{
    GameProcess game(args, log);
    return game.Wait();
}

std::string GameProcess::Read(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
