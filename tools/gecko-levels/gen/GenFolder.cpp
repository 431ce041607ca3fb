/*
 * Locates the source folder from the path the compiler recorded, or from the working directory
 * when that path is relative.
 */
#include "gen/GenFolder.h"

namespace levelgen {

std::filesystem::path GenFolder()
{
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    if (here.is_absolute()) {
        return here;
    }
    return std::filesystem::current_path() / "tools" / "gecko-levels" / "gen";
}

}  // namespace levelgen
