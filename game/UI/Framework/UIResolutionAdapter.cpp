/*
 * Configures the CanvasScaler on its object, then checks the resulting scale against the limits.
 * Start finds or adds the scaler and applies the settings; Update applies them again when a size
 * changes. FitSize feeds both the stretching of the reference and the scale calculation, so the
 * two agree on the area being matched. An apply writes to the scaler's reference and leaves this
 * component's own untouched, so repeated applies do not add up.
 */
#include "UI/Framework/UIResolutionAdapter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UIJson.h"
#include "UI/Framework/SafeAreaAdapter.h"

ENG_REGISTER_COMPONENT(SafeAreaPlugin::UIResolutionAdapter)

namespace SafeAreaPlugin {

void UIResolutionAdapter::Load(const nlohmann::json& s)
{
    using eng::UIJson;
    referenceResolution = UIJson::Vec2(s, "referenceResolution", referenceResolution);
    adaptMode = UIJson::Enum<ResolutionAdaptMode>(s, "adaptMode",
                                                  {{"MatchWidthOrHeight", ResolutionAdaptMode::MatchWidthOrHeight},
                                                   {"MatchWidth", ResolutionAdaptMode::MatchWidth},
                                                   {"MatchHeight", ResolutionAdaptMode::MatchHeight},
                                                   {"Expand", ResolutionAdaptMode::Expand},
                                                   {"Shrink", ResolutionAdaptMode::Shrink}},
                                                  adaptMode);
    matchWidthOrHeight = UIJson::Float(s, "matchWidthOrHeight", matchWidthOrHeight);
    minScale = UIJson::Float(s, "minScale", minScale);
    maxScale = UIJson::Float(s, "maxScale", maxScale);
    autoAdaptOnResolutionChange = UIJson::Bool(s, "autoAdaptOnResolutionChange", autoAdaptOnResolutionChange);
    fitSafeArea = UIJson::Bool(s, "fitSafeArea", fitSafeArea);
}

glm::vec2 UIResolutionAdapter::FitSize() const
{
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    if (!fitSafeArea) {
        return screen;
    }
    const glm::vec4 safe = SafeAreaAdapter::CurrentSafeArea();
    // Each axis falls back to the screen by itself when the safe area has no extent there.
    return {safe.z > 0.0f ? safe.z : screen.x, safe.w > 0.0f ? safe.w : screen.y};
}

void UIResolutionAdapter::Start()
{
    Initialize();
    ApplyResolutionAdaptation();
}

void UIResolutionAdapter::Update()
{
    // The switch is tested first, so while it is off no sizes are recorded and a change made
    // meanwhile is still noticed once it is turned on.
    if (autoAdaptOnResolutionChange && HasResolutionChanged()) {
        ApplyResolutionAdaptation();
    }
}

void UIResolutionAdapter::Initialize()
{
    canvasScaler = gameObject().GetComponent<eng::CanvasScaler>();
    if (!canvasScaler) {
        canvasScaler = gameObject().AddComponent<eng::CanvasScaler>();
    }
    // Recording the sizes now keeps the first Update from taking them for a change and applying
    // everything twice.
    lastScreenSize = eng::Canvas::ScreenSize();
    lastFitSize = FitSize();
}

// Asking uses the change up: the new sizes are stored, so the answer is true once per change and a
// second caller would hide it from Update. Only sizes are compared, since the safe area's position
// has no part in the scale.
bool UIResolutionAdapter::HasResolutionChanged()
{
    const glm::vec2 now = eng::Canvas::ScreenSize();
    const glm::vec2 fit = FitSize();
    if (now == lastScreenSize && fit == lastFitSize) {
        return false;
    }
    lastScreenSize = now;
    lastFitSize = fit;
    return true;
}

void UIResolutionAdapter::ApplyResolutionAdaptation()
{
    // An apply can be asked for before Start has run, so the scaler is found on demand.
    if (!canvasScaler) {
        Initialize();
    }
    eng::CanvasScaler& scaler = *canvasScaler;
    using Match = eng::CanvasScaler::ScreenMatchMode;
    scaler.uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Starts from the configured reference each time, because an earlier apply may have left a
    // stretched or limited one in the scaler.
    scaler.referenceResolution = referenceResolution;
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    const glm::vec2 fit = FitSize();
    // With a 1920 wide reference, a 2400 wide screen and a 2200 wide safe area, the reference
    // becomes about 2094.5 wide; 2400 / 2094.5 is the same 1.146 as 2200 / 1920.
    if (fit != screen && fit.x > 0.0f && fit.y > 0.0f) {
        // Stretched by screen / safe area on each axis, the reference meets the safe area as it would the screen.
        scaler.referenceResolution *= screen / fit;
    }
    switch (adaptMode) {
    case ResolutionAdaptMode::MatchWidthOrHeight:
        scaler.screenMatchMode = Match::MatchWidthOrHeight;
        scaler.matchWidthOrHeight = matchWidthOrHeight;
        break;
    case ResolutionAdaptMode::MatchWidth:
        scaler.screenMatchMode = Match::MatchWidthOrHeight;
        // A match of 0 follows the width alone, and 1 the height alone.
        scaler.matchWidthOrHeight = 0.0f;
        break;
    case ResolutionAdaptMode::MatchHeight:
        scaler.screenMatchMode = Match::MatchWidthOrHeight;
        scaler.matchWidthOrHeight = 1.0f;
        break;
    case ResolutionAdaptMode::Expand: scaler.screenMatchMode = Match::Expand; break;
    case ResolutionAdaptMode::Shrink: scaler.screenMatchMode = Match::Shrink; break;
    }
    const float s = CalculateCurrentScale();
    // minScale must not be above maxScale, as std::clamp requires.
    if (s < minScale || s > maxScale) {
        AdjustForScaleLimit(std::clamp(s, minScale, maxScale));
    }
}

float UIResolutionAdapter::CalculateCurrentScale() const
{
    const glm::vec2 screen = FitSize();
    // Avoids dividing by zero; the neutral 1 lies within the default limits.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    const float sw = screen.x / referenceResolution.x;
    const float sh = screen.y / referenceResolution.y;
    switch (adaptMode) {
    case ResolutionAdaptMode::MatchWidth: return sw;
    case ResolutionAdaptMode::MatchHeight: return sh;
    // The scale the scaler's own mode gives: expanding keeps the whole reference in view (the smaller
    // scale), shrinking fills the screen with it (the larger), so the limits judge what is drawn.
    case ResolutionAdaptMode::Expand: return std::min(sw, sh);
    case ResolutionAdaptMode::Shrink: return std::max(sw, sh);
    case ResolutionAdaptMode::MatchWidthOrHeight: break;
    }
    // A linear blend from width to height: 1.25 and 1.0 with a match of 0.5 give 1.125.
    return sw + (sh - sw) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
}

void UIResolutionAdapter::AdjustForScaleLimit(float targetScale)
{
    if (!canvasScaler || targetScale <= 0.0f) {
        return;
    }
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    // Both axes now have the same ratio, so the match mode no longer matters: a 5760x3240 screen
    // limited to scale 2 gets a 2880x1620 reference. The full screen is used even with
    // fitSafeArea, as in the stretching above, where the scaler's reference is also set against
    // the whole screen.
    canvasScaler->referenceResolution = screen / targetScale;
}

void UIResolutionAdapter::TestApplyResolutionAdaptation()
{
    Initialize();
    ApplyResolutionAdaptation();
}

}  // namespace SafeAreaPlugin
