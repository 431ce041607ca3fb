/*
 * Fits a rectangle to the part of the screen the device leaves usable. Start finds the rectangle
 * and applies the area once; Update applies it again when the screen's size or orientation
 * changes. ApplySafeArea reads the current area, turns it into four margins and writes those as
 * anchor fractions, and it stops early if the area equals the last one applied. Initialize has to
 * run first, since without a rectangle nothing is applied.
 */
#include "UI/Framework/SafeAreaAdapter.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

ENG_REGISTER_COMPONENT(SafeAreaPlugin::SafeAreaAdapter)

namespace SafeAreaPlugin {

namespace {

// One value shared by all adapters, created on first use; while it is empty, CurrentSafeArea looks
// further.
std::optional<glm::vec4>& SafeAreaOverride()
{
    static std::optional<glm::vec4> value;
    return value;
}

}  // namespace

void SafeAreaAdapter::Load(const nlohmann::json& s)
{
    using eng::UIJson;
    // Each field passes its present value as the fallback for its setting.
    safeAreaType = UIJson::Enum<SafeAreaType>(s, "safeAreaType",
                                              {{"FullScreen", SafeAreaType::FullScreen},
                                               {"TopOnly", SafeAreaType::TopOnly},
                                               {"BottomOnly", SafeAreaType::BottomOnly},
                                               {"SidesOnly", SafeAreaType::SidesOnly},
                                               {"Custom", SafeAreaType::Custom}},
                                              safeAreaType);
    adaptOnStart = UIJson::Bool(s, "adaptOnStart", adaptOnStart);
    adaptOnOrientationChange = UIJson::Bool(s, "adaptOnOrientationChange", adaptOnOrientationChange);
    useTop = UIJson::Bool(s, "useTop", useTop);
    useBottom = UIJson::Bool(s, "useBottom", useBottom);
    useLeft = UIJson::Bool(s, "useLeft", useLeft);
    useRight = UIJson::Bool(s, "useRight", useRight);
    minTopMargin = UIJson::Float(s, "minTopMargin", minTopMargin);
    minBottomMargin = UIJson::Float(s, "minBottomMargin", minBottomMargin);
    minLeftMargin = UIJson::Float(s, "minLeftMargin", minLeftMargin);
    minRightMargin = UIJson::Float(s, "minRightMargin", minRightMargin);
    showDebugInfo = UIJson::Bool(s, "showDebugInfo", showDebugInfo);
}

void SafeAreaAdapter::Start()
{
    Initialize();
    // With adaptOnStart off, the rectangle stays as it is until the screen changes or
    // ApplySafeArea is called.
    if (adaptOnStart) {
        ApplySafeArea();
    }
}

void SafeAreaAdapter::Update()
{
    // A window resized without turning is a new screen too: its safe area moves with it.
    const bool turned = HasOrientationChanged();
    // Both checks run every frame, outside the condition, because each also stores what it saw;
    // joined directly by ||, a turn would skip the size check and the resize would be reported a
    // frame later.
    const bool resized = HasScreenSizeChanged();
    if (adaptOnOrientationChange && (turned || resized)) {
        ApplySafeArea();
    }
}

void SafeAreaAdapter::Initialize()
{
    rectTransform = gameObject().GetComponent<eng::RectTransform>();
    if (!rectTransform) {
        spdlog::error("SafeAreaAdapter需要RectTransform组件!");
        return;
    }
    // Every canvas of ours is a screen-space overlay, so the nearest one above is the one that counts.
    const eng::Transform* parent = transform().parent();
    rootCanvas = parent ? parent->gameObject().GetComponentInParent<eng::Canvas>() : nullptr;
    // Stored here so that the first Update does not take the starting screen for a change.
    lastOrientation = CurrentOrientation();
    lastScreenSize = eng::Canvas::ScreenSize();
}

bool SafeAreaAdapter::HasScreenSizeChanged()
{
    const glm::vec2 now = eng::Canvas::ScreenSize();
    if (now == lastScreenSize) {
        return false;
    }
    lastScreenSize = now;
    return true;
}

bool SafeAreaAdapter::HasOrientationChanged()
{
    const ScreenOrientation now = CurrentOrientation();
    if (now == lastOrientation) {
        return false;
    }
    lastOrientation = now;
    return true;
}

glm::vec4 SafeAreaAdapter::GetSafeArea() const { return CurrentSafeArea(); }

glm::vec4 SafeAreaAdapter::CalculateMargins(const glm::vec4& safe, glm::vec2 screen) const
{
    float left = safe.x;
    float bottom = safe.y;
    // The area holds a size, not a far corner: on a 1080 x 2400 screen, (0, 60, 1080, 2220) gives
    // right 0 and top 2400 - 2280 = 120.
    float right = screen.x - (safe.x + safe.z);
    float top = screen.y - (safe.y + safe.w);
    bool keepLeft = true;
    bool keepBottom = true;
    bool keepRight = true;
    bool keepTop = true;
    switch (safeAreaType) {
    case SafeAreaType::TopOnly: keepLeft = keepBottom = keepRight = false; break;
    case SafeAreaType::BottomOnly: keepLeft = keepRight = keepTop = false; break;
    case SafeAreaType::SidesOnly: keepBottom = keepTop = false; break;
    case SafeAreaType::Custom:
        keepLeft = useLeft;
        keepBottom = useBottom;
        keepRight = useRight;
        keepTop = useTop;
        break;
    case SafeAreaType::FullScreen: break;
    }
    // Minimums come after the choice of sides, so a side left out still gets its own: TopOnly with
    // minBottomMargin 20 gives bottom 20, not 0.
    left = std::max(keepLeft ? left : 0.0f, minLeftMargin);
    bottom = std::max(keepBottom ? bottom : 0.0f, minBottomMargin);
    right = std::max(keepRight ? right : 0.0f, minRightMargin);
    top = std::max(keepTop ? top : 0.0f, minTopMargin);
    return {left, bottom, right, top};
}

void SafeAreaAdapter::ApplyMargins(const glm::vec4& margins, glm::vec2 screen)
{
    if (!rectTransform || screen.x <= 0.0f || screen.y <= 0.0f) {
        return;
    }
    // Bottom 60 and top 120 of 2400 become anchors 0.025 and 0.95; with both offsets at zero the
    // edges lie exactly on them.
    rectTransform->SetAnchors({margins.x / screen.x, margins.y / screen.y},
                              {1.0f - margins.z / screen.x, 1.0f - margins.w / screen.y});
    rectTransform->SetOffsetMin({0.0f, 0.0f});
    rectTransform->SetOffsetMax({0.0f, 0.0f});
}

void SafeAreaAdapter::ApplySafeArea()
{
    if (!rectTransform) {
        return;
    }
    const glm::vec4 safe = GetSafeArea();
    // Empty before the first call, so that one goes through.
    if (lastSafeArea && *lastSafeArea == safe) {
        return;
    }
    lastSafeArea = safe;
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    const glm::vec4 margins = CalculateMargins(safe, screen);
    ApplyMargins(margins, screen);
    if (showDebugInfo) {
        spdlog::info("SafeArea Applied: ({}, {}, {}, {}), Margins: ({}, {}, {}, {})", safe.x, safe.y, safe.z, safe.w,
                     margins.x, margins.y, margins.z, margins.w);
    }
}

void SafeAreaAdapter::TestApplySafeArea()
{
    Initialize();
    // Forgetting the last area forces a new layout, so changed settings show even if the area is
    // the same.
    lastSafeArea.reset();
    ApplySafeArea();
}

glm::vec4 SafeAreaAdapter::CurrentSafeArea()
{
    // An override comes first, even when the platform is running.
    if (const std::optional<glm::vec4>& o = SafeAreaOverride()) {
        return *o;
    }
    if (eng::Platform::IsInitialised()) {
        const SDL_Rect r = eng::Platform::SafeArea();
        return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
    }
    // The area equals the full screen here, so only the minimum margins remain.
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    return {0.0f, 0.0f, screen.x, screen.y};
}

SafeAreaAdapter::ScreenOrientation SafeAreaAdapter::CurrentOrientation()
{
    const glm::vec2 screen = eng::Canvas::ScreenSize();
    // A square screen counts as portrait.
    return screen.x > screen.y ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

// Stores the value only; adapters use it at their next ApplySafeArea, and Update calls that only
// for a changed screen.
void SafeAreaAdapter::SetSafeAreaOverride(std::optional<glm::vec4> safeArea) { SafeAreaOverride() = safeArea; }

}  // namespace SafeAreaPlugin
