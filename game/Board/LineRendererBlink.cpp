/*
 * Fades a line by writing a sine-based alpha into a private material each frame. Awake must find a
 * renderer with a material first; otherwise it disables the component and lineMaterial stays null,
 * which Update checks before writing.
 */
#include "Board/LineRendererBlink.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/Material.h"

ENG_REGISTER_COMPONENT(LineRendererBlink)

namespace {
constexpr float TWO_PI = 6.28318530717958647692f;
}

void LineRendererBlink::Awake()
{
    lineRenderer = gameObject().GetComponent<eng::LineRenderer>();
    const std::shared_ptr<eng::Material> shared = lineRenderer ? lineRenderer->sharedMaterial() : nullptr;
    if (!shared) {
        spdlog::error("LineRenderer 未分配材质球！");
        SetEnabled(false);
        return;
    }
    // Its own copy, so the other lines sharing the material keep theirs.
    lineMaterial = std::make_shared<eng::Material>(*shared);
    lineRenderer->SetSharedMaterial(lineMaterial);
}

void LineRendererBlink::Update()
{
    if (!lineMaterial) {
        return;
    }
    // The phase comes from summed frame times, so the pulse rate does not depend on the frame
    // rate.
    timer += eng::Time::deltaTime();
    lineMaterial->color.w = AlphaAt(timer);
}

void LineRendererBlink::OnDestroy() { lineMaterial.reset(); }

void LineRendererBlink::Load(const nlohmann::json& s)
{
    blinkFrequency = s.value("blinkFrequency", blinkFrequency);
    minAlpha = s.value("minAlpha", minAlpha);
    maxAlpha = s.value("maxAlpha", maxAlpha);
}

float LineRendererBlink::AlphaAt(float seconds) const
{
    // Maps the sine from -1..1 to 0..1. With the defaults, alpha is 0.6 at 0 s, 1.0 at 0.125 s and
    // 0.2 at 0.375 s.
    const float a = std::clamp(0.5f * std::sin(TWO_PI * blinkFrequency * seconds) + 0.5f, 0.0f, 1.0f);
    return minAlpha + (maxAlpha - minAlpha) * a;
}
