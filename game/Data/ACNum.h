#pragma once

#include <string>

// Short form of a big number for the interface: 1234567 -> "1.23M". Below the threshold (1000 for
// unitCount 3, else 10^unitCount) the number is written whole, or with one decimal when getFloat is set.
// The suffixes come from the units table.
std::string ACNum(double num, bool getFloat = false, int unitCount = 3);

// Suffix of u divisions by 1000 (u = 1 is the first row of the units table); empty when there is none.
std::string GetUnit(int u);
