#pragma once

#include "Wave.h"

namespace sfx {

// The calm background tune: exactly sixteen bars that loop without a seam.
Wave MusicLoop(int rate);

// Length of the loop in seconds (tempo and bar count are fixed).
double MusicLoopSeconds();

}  // namespace sfx
