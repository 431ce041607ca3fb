/*
 * Computes how many screen pixels one canvas unit takes. Canvas::scaleFactor asks the scaler on
 * the root canvas through ScaleFor, which only reads the settings, so a changed field counts from
 * the next call.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(CanvasScaler)

void CanvasScaler::Load(const nlohmann::json& s)
{
    uiScaleMode = UIJson::Enum(s, "uiScaleMode",
                               {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}},
                               uiScaleMode);
    referenceResolution = UIJson::Vec2(s, "referenceResolution", referenceResolution);
    screenMatchMode = UIJson::Enum(s, "screenMatchMode",
                                   {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                    {"Expand", ScreenMatchMode::Expand},
                                    {"Shrink", ScreenMatchMode::Shrink}},
                                   screenMatchMode);
    matchWidthOrHeight = UIJson::Float(s, "matchWidthOrHeight", matchWidthOrHeight);
    scaleFactor = UIJson::Float(s, "scaleFactor", scaleFactor);
}

float CanvasScaler::ScaleFor(glm::vec2 screen) const
{
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    }
    // Without a usable size the scale is 1; this also keeps zero and negative values out of the
    // divisions and logarithms below.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) {
        return 1.0f;
    }
    const float sw = screen.x / referenceResolution.x;
    const float sh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sw, sh);
    case ScreenMatchMode::Shrink: return std::max(sw, sh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
        const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // A 1600 by 600 screen against 800 by 600 gives sw 2 and sh 1. At t 0.5 the logarithms 1
        // and 0 blend to 0.5, and the scale is about 1.41, where a plain average would give 1.5.
        return std::exp2(std::log2(sw) + (std::log2(sh) - std::log2(sw)) * t);
    }
    }
}

}  // namespace eng
