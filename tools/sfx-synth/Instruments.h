#pragma once

#include <span>
#include <string_view>

#include "Wave.h"

namespace sfx {

// Note name ("C4", "Bb5", "F#3") to frequency in Hz, equal temperament with A4 = 440; 0 for a bad name.
double NoteHz(std::string_view name);

// Single notes; each returns a wave just long enough for its ring-out.
namespace Instruments {

// Struck wooden bar: a strong fundamental with the bar's fast-dying overtones.
Wave Marimba(int rate, double hz, float velocity);
// Plucked metal tine: round body and a short bright ping above it.
Wave Kalimba(int rate, double hz, float velocity);
// Soft round bass pluck.
Wave Bass(int rate, double hz, double seconds, float velocity);
// Slow, airy chord held for a time, swelling in and fading out.
Wave Pad(int rate, std::span<const double> hz, double seconds);
// Light glassy bell for sparkles.
Wave Bell(int rate, double hz, float velocity);

}  // namespace Instruments

}  // namespace sfx
