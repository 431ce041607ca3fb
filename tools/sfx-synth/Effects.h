#pragma once

#include "Wave.h"

namespace sfx::Effects {

// Soft click/pop of a button press.
Wave Tap(int rate);
// A gecko's quick light scurry.
Wave Move2(int rate);
// A soft, dull bonk when a gecko runs into another.
Wave Mistake(int rate);
// A bright short rising arpeggio for a won level.
Wave Complete(int rate);
// A gentle falling phrase for a lost level.
Wave LevelFail(int rate);

}  // namespace sfx::Effects
