#pragma once

namespace SafeAreaPlugin {

// How a canvas scales against its reference resolution.
enum class ResolutionAdaptMode { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2, Expand = 3, Shrink = 4 };

}  // namespace SafeAreaPlugin
