#pragma once

namespace SafeAreaPlugin {

// Which insets of the screen's safe area a rectangle keeps clear of.
enum class SafeAreaType { FullScreen = 0, TopOnly = 1, BottomOnly = 2, SidesOnly = 3, Custom = 4 };

}  // namespace SafeAreaPlugin
