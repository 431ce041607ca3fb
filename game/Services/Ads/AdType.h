#pragma once

#include <string_view>

// The booster a rewarded advert pays for; its member name is what analytics and the advert logs report.
enum class AdType { None = 0, Revive = 1, FillLives = 2, BuyProp = 3, MoveTip = 4, MoveHole = 5, Skip = 6 };

std::string_view ToString(AdType type);
