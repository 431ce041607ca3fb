/*
 * Opens a shared library once, on a helper thread or in the first call that needs the handle;
 * m_opened makes other callers wait for that attempt.
 */
#include "engine/platform/LateLibrary.h"

#include <dlfcn.h>

namespace eng {

LateLibrary::~LateLibrary()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LateLibrary::Open()
{
    m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : std::string(m_soname) + " cannot be opened";
    }
}

void LateLibrary::OpenSoon()
{
    std::call_once(m_started, [this] {
        m_thread = std::thread([this] { std::call_once(m_opened, [this] { Open(); }); });
    });
}

void* LateLibrary::Handle()
{
    std::call_once(m_opened, [this] { Open(); });
    return m_handle;
}

const std::string& LateLibrary::Error()
{
    Handle();
    return m_error;
}

void* LateLibrary::Symbol(const char* name)
{
    void* handle = Handle();
    return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace eng
