#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/world/Ray.h"

namespace eng {

// A view of the world. Looks along its transform's forward (+z), up along the transform's up; a camera looking
// straight down on the board has the rotation (90, 0, 0). Screen points are pixels from the bottom-left corner
// of the screen, y up; viewport points run 0..1 over the camera's rect; z of both is the distance in front of
// the camera in world units.
class Camera : public Component {
    ENG_COMPONENT("Camera")
public:
    enum class ClearFlags { SolidColor, Nothing };

    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the view height in world units
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.09f, 0.15f, 0.12f, 1.0f};
    float depth = 0.0f;  // cameras draw in ascending depth
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: objects of layer n are drawn
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};   // x, y, width, height as fractions of the screen
    std::string tag;                          // "MainCamera" marks the main camera

    // The first enabled camera tagged "MainCamera" or named "Main Camera"; nullptr without one.
    static Camera* main();
    // Enabled cameras in ascending depth (enable order among equals).
    static void GetAllCameras(std::vector<Camera*>& out);
    static int allCamerasCount();

    // Renders to a target of this size instead of the screen (offscreen pictures, tests).
    void SetTargetSize(std::optional<glm::ivec2> size) { m_targetSize = size; }
    glm::ivec2 targetSize() const;  // the target or the screen, never below 1x1
    // x, y, width, height in screen pixels, bottom-left origin.
    glm::vec4 pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().z); }
    int pixelHeight() const { return static_cast<int>(pixelRect().w); }
    float aspect() const;

    glm::mat4 projectionMatrix() const;
    // View space looks down -z, as OpenGL's.
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point: along forward for an orthographic camera, away from the camera
    // position for a perspective one.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    void Load(const nlohmann::json& settings) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<glm::ivec2> m_targetSize;
    std::uint64_t m_enableOrder = 0;
};

}  // namespace eng
