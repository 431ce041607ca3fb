#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace Quorzy::QZCamera {

class CameraController;

// Corners of a viewable area; "Bot" is the smaller z.
enum class Four_Angle { rightBot = 0, leftBot = 1, leftTop = 2, rightTop = 3 };

enum class AreaType { None = 0, MiniAreaView = 1, MaxAreaView = 2 };

// The rectangle of the ground the camera centre may visit, with an outer margin a drag may enter. Corner
// offsets are relative to the object's own x and z.
// Template settings: areaType ("None", "MiniAreaView", "MaxAreaView"), EdgeRange, innerRightBot, innerLeftBot,
// innerLeftTop, innerRightTop ([x, z] each), Draw, DrawCameraView.
class ViewableCameraArea : public eng::Component {
    ENG_COMPONENT("ViewableCameraArea")
public:
    using Corners = std::array<glm::vec2, 4>;

    bool Draw = true;
    bool DrawCameraView = true;
    AreaType areaType = AreaType::None;
    eng::Ref<CameraController> AppToCamera;
    float EdgeRange = 10.0f;
    glm::vec2 innerRightBot{13.7f, -15.0f};
    glm::vec2 innerLeftBot{-8.0f, -15.0f};
    glm::vec2 innerLeftTop{-8.0f, 38.0f};
    glm::vec2 innerRightTop{13.7f, 38.0f};
    // Only for drawing the area in an editor view.
    glm::vec4 defaultColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 easingColor{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 viewColor{0.0f, 1.0f, 0.0f, 1.0f};
    float handleSize = 5.0f;

    // The inner corners become the rectangle of half sizes borderX, borderY around center (x, z).
    void SetRange(glm::vec2 center, float borderX, float borderY);
    // World ground corners in Four_Angle order; rebuilt when reset or not yet built.
    const Corners& GetInnerPoints(bool reset = false);
    const Corners& GetOuterPoints(bool reset = false);
    void RefreshAreaPoints();

    // Each inner corner pushed out by EdgeRange, away from the opposite corner.
    glm::vec2 OuterRightBot() const { return Pushed(innerRightBot, innerLeftTop); }
    glm::vec2 OuterLeftBot() const { return Pushed(innerLeftBot, innerRightTop); }
    glm::vec2 OuterLeftTop() const { return Pushed(innerLeftTop, innerRightBot); }
    glm::vec2 OuterRightTop() const { return Pushed(innerRightTop, innerLeftBot); }

    void Load(const nlohmann::json& settings) override;

private:
    glm::vec2 Pushed(glm::vec2 corner, glm::vec2 opposite) const;
    glm::vec2 Origin() const;

    Corners basePoints{};
    Corners expandedPoints{};
    bool m_baseFilled = false;
    bool m_expandedFilled = false;
};

}  // namespace Quorzy::QZCamera
