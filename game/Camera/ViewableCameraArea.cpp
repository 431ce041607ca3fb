/*
 * Keeps a ground area as four corner offsets and hands out its world corners, either as they are
 * or pushed outward by a margin. Both sets are cached: built on first request, rebuilt at once by
 * SetRange, and marked stale by Load. Moving the object or writing a corner or EdgeRange directly
 * leaves the cached sets as they were until RefreshAreaPoints or a call with reset.
 */
#include "Camera/ViewableCameraArea.h"

#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"

namespace Quorzy::QZCamera {

ENG_REGISTER_COMPONENT(ViewableCameraArea)

namespace {

glm::vec2 ReadGround(const nlohmann::json& s, const char* key, glm::vec2 fallback)
{
    // A missing key is normal and keeps the fallback silently; only a malformed value is logged.
    const auto it = s.find(key);
    if (it == s.end()) {
        return fallback;
    }
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        spdlog::error("ViewableCameraArea: {} must be [x, z], got {}", key, it->dump());
        return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

}  // namespace

void ViewableCameraArea::SetRange(glm::vec2 center, float borderX, float borderY)
{
    // Center (4.5, 5) with borders of 5 gives x from -0.5 to 9.5 and z from 0 to 10, before the
    // object's own position is added.
    innerRightBot = {center.x + borderX, center.y - borderY};
    innerLeftBot = {center.x - borderX, center.y - borderY};
    innerLeftTop = {center.x - borderX, center.y + borderY};
    innerRightTop = {center.x + borderX, center.y + borderY};
    RefreshAreaPoints();
}

const ViewableCameraArea::Corners& ViewableCameraArea::GetInnerPoints(bool reset)
{
    if (reset || !m_baseFilled) {
        const glm::vec2 o = Origin();
        basePoints = {innerRightBot + o, innerLeftBot + o, innerLeftTop + o, innerRightTop + o};
        m_baseFilled = true;
    }
    // The reference is to the member array, so a later rebuild changes what the caller sees.
    return basePoints;
}

const ViewableCameraArea::Corners& ViewableCameraArea::GetOuterPoints(bool reset)
{
    if (reset || !m_expandedFilled) {
        const glm::vec2 o = Origin();
        expandedPoints = {OuterRightBot() + o, OuterLeftBot() + o, OuterLeftTop() + o, OuterRightTop() + o};
        m_expandedFilled = true;
    }
    return expandedPoints;
}

void ViewableCameraArea::RefreshAreaPoints()
{
    GetInnerPoints(true);
    GetOuterPoints(true);
}

glm::vec2 ViewableCameraArea::Pushed(glm::vec2 corner, glm::vec2 opposite) const
{
    const glm::vec2 away = corner - opposite;
    const float length = glm::length(away);
    if (length <= 0.00001f) {
        return corner;
    }
    // The push follows the diagonal, so EdgeRange is split between x and z. Corner (6,-8) opposite
    // (-6,8) with a range of 10 moves to (12,-16).
    return corner + away / length * EdgeRange;
}

glm::vec2 ViewableCameraArea::Origin() const
{
    const glm::vec3 p = transform().position();
    return {p.x, p.z};
}

void ViewableCameraArea::Load(const nlohmann::json& s)
{
    Draw = s.value("Draw", Draw);
    DrawCameraView = s.value("DrawCameraView", DrawCameraView);
    EdgeRange = s.value("EdgeRange", EdgeRange);
    handleSize = s.value("handleSize", handleSize);
    if (const auto it = s.find("areaType"); it != s.end()) {
        const std::string type = it->is_string() ? it->get<std::string>() : std::string();
        if (type == "None") {
            areaType = AreaType::None;
        } else if (type == "MiniAreaView") {
            areaType = AreaType::MiniAreaView;
        } else if (type == "MaxAreaView") {
            areaType = AreaType::MaxAreaView;
        } else {
            // areaType keeps its earlier value here.
            spdlog::error("ViewableCameraArea: unknown areaType {}", it->dump());
        }
    }
    innerRightBot = ReadGround(s, "innerRightBot", innerRightBot);
    innerLeftBot = ReadGround(s, "innerLeftBot", innerLeftBot);
    innerLeftTop = ReadGround(s, "innerLeftTop", innerLeftTop);
    innerRightTop = ReadGround(s, "innerRightTop", innerRightTop);
    // Clearing the flags delays the rebuild to the next request, which then uses the object's
    // position at that moment.
    m_baseFilled = false;
    m_expandedFilled = false;
}

}  // namespace Quorzy::QZCamera
