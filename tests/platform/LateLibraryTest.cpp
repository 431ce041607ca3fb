/*
 * Checks a library that is opened at run time and has its functions looked up by name. The
 * system's zlib serves as the library that is present; made-up names stand for a missing symbol
 * and a missing library. Failure must come back as text, with the function pointer left null.
 */
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/LateLibrary.h"

namespace {

using VersionFn = const char* (*)();

TEST(LateLibraryTest, BindsWhatTheLibraryHasAndNamesWhatItLacks)
{
    struct Case {
        const char* name;
        const char* soname;
        const char* symbol;
        bool opens;
        bool binds;
        std::string reason;  // a part of the error
    };
    const Case cases[] = {
        {"present", "libz.so.1", "zlibVersion", true, true, ""},
        {"symbol missing", "libz.so.1", "gecko_no_such_function", true, false, "libz.so.1 has no gecko_no_such_function"},
        {"library missing", "libgecko-no-such-library.so.0", "zlibVersion", false, false,
         "libgecko-no-such-library.so.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LateLibrary library(c.soname);
        // Asking for the handle is enough to open the library; Bind is not needed for that.
        EXPECT_EQ(library.Handle() != nullptr, c.opens);
        VersionFn version = nullptr;
        std::string error;
        EXPECT_EQ(library.Bind(c.symbol, version, error), c.binds);
        if (c.binds) {
            ASSERT_NE(version, nullptr);
            EXPECT_STRNE(version(), "");
            EXPECT_TRUE(error.empty()) << error;
        } else {
            EXPECT_EQ(version, nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
        // Error speaks of opening alone. With the library present and the symbol missing it stays
        // empty, and the reason is in Bind's own error text.
        EXPECT_EQ(library.Error().empty(), c.opens) << library.Error();
    }
}

TEST(LateLibraryTest, OpenedInTheBackgroundIsTheLibraryTheLoaderHas)
{
    eng::LateLibrary library("libz.so.1");
    library.OpenSoon();
    library.OpenSoon();  // once only
    void* handle = library.Handle();
    ASSERT_NE(handle, nullptr);
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process,
    // and the same handle for the same library. It also adds a reference, which the dlclose below
    // gives back.
    void* loaded = dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(handle, loaded);
    if (loaded) {
        dlclose(loaded);
    }
}

}  // namespace
