/*
 * Loads libcurl at run time and fills a table of function pointers for the delivery code to call
 * through. The first Get runs Open, which opens the library, binds its functions and performs the
 * global initialisation; later calls reuse the outcome, good or bad.
 */
#include "Services/Analytics/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include <spdlog/spdlog.h>

namespace Quorzy {

namespace {

constexpr const char* SONAME = "libcurl.so.4";

struct Loaded {
    CurlLibrary api;
    bool ok = false;
    std::string error;
};

// An earlier error text is kept, so the first missing function is the one named.
template <typename Fn>
bool Bind(void* handle, const char* name, Fn& out, std::string& error)
{
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!out && error.empty()) {
        error = std::string(SONAME) + " has no " + name;
    }
    return out != nullptr;
}

Loaded Open()
{
    Loaded loaded;
    // RTLD_NOW resolves the library's functions here, so one with missing symbols fails at load
    // and not in the middle of a transfer.
    void* handle = dlopen(SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = why ? why : std::string(SONAME) + " cannot be opened";
        return loaded;
    }
    CurlLibrary& api = loaded.api;
    CURLcode (*globalInit)(long) = nullptr;
    std::string& error = loaded.error;
    // The chain stops at the first missing function, so past the check below globalInit and
    // easy_strerror are known to be set.
    const bool bound = Bind(handle, "curl_global_init", globalInit, error) &&
                       Bind(handle, "curl_easy_init", api.easy_init, error) &&
                       Bind(handle, "curl_easy_setopt", api.easy_setopt, error) &&
                       Bind(handle, "curl_easy_perform", api.easy_perform, error) &&
                       Bind(handle, "curl_easy_getinfo", api.easy_getinfo, error) &&
                       Bind(handle, "curl_easy_strerror", api.easy_strerror, error) &&
                       Bind(handle, "curl_easy_cleanup", api.easy_cleanup, error) &&
                       Bind(handle, "curl_slist_append", api.slist_append, error) &&
                       Bind(handle, "curl_slist_free_all", api.slist_free_all, error);
    // Kept open for the rest of the run: curl's global state lives in it.
    if (!bound) {
        return loaded;
    }
    if (const CURLcode rc = globalInit(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        error = std::string("curl_global_init failed: ") + api.easy_strerror(rc);
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error)
{
    static std::once_flag once;
    static Loaded loaded;
    // A failure is remembered too: it is logged once, loading is not tried again, and each later
    // call gets the same text.
    std::call_once(once, [] {
        loaded = Open();
        if (!loaded.ok) {
            spdlog::error("Analytics delivery cannot use libcurl: {}", loaded.error);
        }
    });
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace Quorzy
