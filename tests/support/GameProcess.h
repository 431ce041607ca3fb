#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// The built game binary run as a child process, its output (stdout and stderr) in a log file.
class GameProcess {
public:
    // How a run ended.
    struct Outcome {
        bool killed = false;  // ended by SIGKILL
        int exitCode = -1;    // when it exited
    };

    // The game binary at the top of the build folder (one level above a test executable).
    static std::filesystem::path Binary();

    // Starts the game with these arguments (the binary comes first by itself).
    GameProcess(const std::vector<std::string>& args, const std::filesystem::path& log);
    // A run still going is killed.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    Outcome Wait();
    // Waits at most this long; nothing when the run is still going.
    bool Finished(double seconds, Outcome& out);
    void Kill();

    // Runs the game to its end.
    static Outcome Run(const std::vector<std::string>& args, const std::filesystem::path& log);

    static std::string Read(const std::filesystem::path& file);

private:
    pid_t m_pid = -1;
};
