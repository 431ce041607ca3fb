#include "UI/Framework/CullMaskImage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/ui/UIJson.h"
#include "engine/ui/UIMesh.h"

ENG_REGISTER_COMPONENT(CullMaskImage)

void CullMaskImage::Load(const nlohmann::json& settings)
{
    Graphic::Load(settings);
    m_cullProcess = std::clamp(eng::UIJson::Float(settings, "cullProcess", m_cullProcess), 0.0f, 1.0f);
    m_feather = std::max(0.0f, eng::UIJson::Float(settings, "feather", m_feather));
    m_segments = std::clamp(eng::UIJson::Int(settings, "segments", m_segments), 8, 512);
}

float CullMaskImage::GetFloat(std::string_view name) const { return name == CULL_PROCESS ? m_cullProcess : 0.0f; }

void CullMaskImage::SetFloat(std::string_view name, float value)
{
    if (name == CULL_PROCESS) {
        SetCullProcess(value);
    }
}

void CullMaskImage::SetCullProcess(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (value != m_cullProcess) {
        m_cullProcess = value;
        SetVerticesDirty();
    }
}

void CullMaskImage::PopulateMesh(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale)
{
    mesh.Clear();
    mesh.UseTexture(nullptr);
    if (rect.width <= 0.0f || rect.height <= 0.0f) {
        return;
    }
    const glm::vec2 c = rect.center();
    const glm::vec2 half = rect.size() * 0.5f;
    const glm::vec4 clear(1.0f, 1.0f, 1.0f, 0.0f);
    const glm::vec4 solid(1.0f);
    // The outer ring reaches a pixel past the rectangle, so the screen's edge pixels lie inside its
    // triangles rather than on their edges, where a software rasteriser may leave them out.
    const glm::vec2 outline = half + glm::vec2(1.0f / std::max(canvasScale, 1e-3f));
    // The hole's soft edge runs from `radius` (clear) out to `radius + feather` (solid). It grows from
    // nothing, soft edge and all, at 0 to past the corners at 1.
    const float reach = glm::length(outline) + m_feather;
    const float radius = m_cullProcess * reach - m_feather;
    if (radius + m_feather <= 0.0f) {
        mesh.AddQuad(rect, glm::vec4(0.0f), solid);  // closed: the whole screen is covered
        return;
    }
    // A hole still smaller than its soft edge is not clear even in the middle.
    const glm::vec4 middle = radius < 0.0f ? glm::vec4(1.0f, 1.0f, 1.0f, -radius / m_feather) : clear;

    // Spokes at even angles plus the four corners, so the outer ring follows the rectangle exactly.
    const int corners = 4;
    const int count = m_segments + corners;
    auto angleAt = [&](int i) {
        return glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(m_segments);
    };
    const std::array<float, 4> cornerAngles{std::atan2(outline.y, outline.x), std::atan2(outline.y, -outline.x),
                                            std::atan2(-outline.y, -outline.x) + glm::two_pi<float>(),
                                            std::atan2(-outline.y, outline.x) + glm::two_pi<float>()};
    int nextCorner = 0;
    int nextSpoke = 0;
    int previous = -1;
    for (int k = 0; k <= count; ++k) {
        float angle = 0.0f;  // the last spoke is the first again, to the bit, so the ring closes without a sliver
        if (k == count) {
            angle = 0.0f;
        } else if (nextCorner < corners && (nextSpoke >= m_segments || cornerAngles[nextCorner] < angleAt(nextSpoke))) {
            angle = cornerAngles[nextCorner++];
        } else {
            angle = angleAt(nextSpoke++);
        }
        const glm::vec2 dir(std::cos(angle), std::sin(angle));
        const float tx = std::abs(dir.x) > 1e-6f ? outline.x / std::abs(dir.x) : 1e9f;
        const float ty = std::abs(dir.y) > 1e-6f ? outline.y / std::abs(dir.y) : 1e9f;
        const float edge = std::min(tx, ty);
        const float inner = std::clamp(radius, 0.0f, edge);
        const float outer = std::min(radius + m_feather, edge);
        const int a = mesh.AddVertex({c + dir * inner, {0.0f, 0.0f}, middle, 1.0f});
        const int b = mesh.AddVertex({c + dir * outer, {0.0f, 0.0f}, solid, 1.0f});
        const int e = mesh.AddVertex({c + dir * edge, {0.0f, 0.0f}, solid, 1.0f});
        if (previous >= 0) {
            mesh.AddTriangle(previous, a, previous + 1);
            mesh.AddTriangle(a, b, previous + 1);
            mesh.AddTriangle(previous + 1, b, previous + 2);
            mesh.AddTriangle(b, e, previous + 2);
        }
        previous = a;
    }
}
