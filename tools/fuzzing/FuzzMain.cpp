// The libFuzzer entry of one target, chosen when built (FUZZ_TARGET).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzTargets::Find(FUZZ_TARGET)) {
        std::fprintf(stderr, "no fuzz target %s\n", FUZZ_TARGET);
        std::abort();
    }
    FuzzTargets::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Looked up once, on the first input, and used without a null check: libFuzzer calls
    // LLVMFuzzerInitialize before any input, and that has already aborted on an unknown name.
    static const FuzzTargets::Target* target = FuzzTargets::Find(FUZZ_TARGET);
    target->run({data, size});
    return 0;
}
