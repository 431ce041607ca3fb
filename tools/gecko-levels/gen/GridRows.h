#pragma once

#include <string>
#include <vector>

namespace levelgen {

// The rows of a text grid (a shape mask or a level sketch): blank lines and lines starting with ';' are
// skipped, Windows line ends accepted.
std::vector<std::string> ReadGridRows(const std::string& text);

}  // namespace levelgen
