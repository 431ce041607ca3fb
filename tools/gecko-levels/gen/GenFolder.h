#pragma once

#include <filesystem>

namespace levelgen {

// The folder of the generator's sources, which also holds its shapes, sketches and the content
// description (kept beside the code so content changes are reviewed with it).
std::filesystem::path GenFolder();

}  // namespace levelgen
