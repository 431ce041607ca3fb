/*
 * Maps a booster to its reported name; a value outside the enum matches no case and gives
 * "Unknown".
 */
#include "Services/Ads/AdType.h"

std::string_view ToString(AdType type)
{
    switch (type) {
    case AdType::None: return "None";
    case AdType::Revive: return "Revive";
    case AdType::FillLives: return "FillLives";
    case AdType::BuyProp: return "BuyProp";
    case AdType::MoveTip: return "MoveTip";
    case AdType::MoveHole: return "MoveHole";
    case AdType::Skip: return "Skip";
    }
    return "Unknown";
}
