#pragma once

#include <string>
#include <vector>

#include "Levels/LevelSecrets.h"

namespace levelgen {

// The words after the subcommand. Bad arguments print the usage and give 2.
int RunGenerate(const std::vector<std::string>& args);
int RunBuildContent(const std::vector<std::string>& args, const LevelSecrets& secrets);

}  // namespace levelgen
