#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace eng {

// A shared library opened when the game first needs it instead of by the loader at every start: a library and
// the dozens it brings cost several milliseconds to map and relocate. OpenSoon starts the opening on a thread of
// its own, so the start goes on meanwhile; Handle waits for it. Thread-safe.
class LateLibrary {
public:
    explicit LateLibrary(const char* soname) : m_soname(soname) {}
    ~LateLibrary();
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // Once; later calls, and calls after the library is open, do nothing.
    void OpenSoon();
    // The open library (kept open for the rest of the run), or nullptr with the reason in Error().
    void* Handle();
    const std::string& Error();
    const char* Soname() const { return m_soname; }

    // Looks a function up in the open library; false (and the reason, unless one is there already) when missing.
    template <typename Fn>
    bool Bind(const char* name, Fn& out, std::string& error)
    {
        out = reinterpret_cast<Fn>(Symbol(name));
        if (!out && error.empty()) {
            error = std::string(m_soname) + " has no " + name;
        }
        return out != nullptr;
    }

private:
    void Open();
    void* Symbol(const char* name);

    const char* m_soname;
    std::once_flag m_opened;
    std::once_flag m_started;
    std::thread m_thread;
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace eng
