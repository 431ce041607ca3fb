#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Camera/ViewableCameraArea.h"
#include "engine/anim/TweenHandle.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class Camera;
}

namespace Quorzy::QZCamera {

// The touch camera over the board: one finger (or the mouse) pans, two fingers (or the wheel) zoom, the view
// stays inside the permitted area of the ground, and the camera eases toward its target every frame.
// Template settings: every public field below by name; AreaMaxSize / AreaMinSize name an object that carries a
// ViewableCameraArea, by its path from the nearest ancestor that has it.
class CameraController : public eng::Component {
    ENG_COMPONENT("CameraController")
public:
    // A corner of the current bounds: GetInnerPos or GetOutPos.
    using CornerFunc = glm::vec2 (CameraController::*)(Four_Angle) const;

    bool OpenCameraUpdate = true;
    bool OpenCameraDrag = true;
    bool OpenCameraZoom = true;
    bool EnableViewBlockRange = false;
    float GroundY = 0.0f;
    eng::Ref<ViewableCameraArea> AreaMaxSize;
    eng::Ref<ViewableCameraArea> AreaMinSize;
    float minGraphicSize = 15.0f;
    float maxGraphicSize = 40.0f;
    float RollerSensitivity = 40.0f;
    float zoomSmoothSpeed = 10.0f;
    float BaseY = 0.0f;
    float moveSmoothSpeed = 10.0f;
    bool OpenDratAtPointUI = true;
    bool OpenEasing = false;
    // Raised by any camera movement, lowered when the pointer is released: a tap ending a pan is no tap.
    bool isDrag = false;
    bool inDrag = false;
    glm::vec3 DragPos{0.0f};
    glm::vec3 targetPos{0.0f};
    bool InnerBlockDrag = false;
    bool zoomLimitEasing = false;
    float InitDistance = 0.0f;
    float ThisDistance = 0.0f;
    bool isZooming = false;

    float OrSize() const { return orSize; }
    eng::Camera* camera() const { return m_camera.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void Load(const nlohmann::json& settings) override;

    void SetOpenCamera(bool isOpen, float size);
    void SetCameraPos(const glm::vec3& pos, bool isAllowOuter);
    void SetCameraTargetPos(const glm::vec3& pos);
    void SetCameraView(float value);
    void FocusMove(const glm::vec3& goal, glm::vec2 screenRate);
    void FocusMove(const glm::vec3& goal) { FocusMove(goal, glm::vec2(0.5f)); }
    void StopFocus();

    float HeightRate() const;
    glm::vec2 GetInnerPos(Four_Angle corner) const;
    glm::vec2 GetOutPos(Four_Angle corner) const;
    bool IsOutOfBounds(const glm::vec3& goal, CornerFunc corners) const;
    glm::vec3 LimitPosition(const glm::vec3& pos, CornerFunc corners) const;

    // The per-frame steps, in the order the frame runs them.
    void UpdateDragCamera();
    void UpdateZoomCamera();
    // Pinch: the change of the finger distance this frame, then the zoom it makes.
    float GetTouchDistanceChange();
    void HandleTouchZoom(float change);
    void HandleMouseScroll();
    void UpdateCameraTransform();

private:
    glm::vec3 PointInPlane(float y, glm::vec2 screenPos) const;
    float CurrentSize() const;
    void SetCurrentSize(float size);
    glm::vec2 ScreenSize() const;
    void ResolveArea(const std::string& path, eng::Ref<ViewableCameraArea>& into) const;

    eng::Ref<eng::Camera> m_camera;
    float orSize = 0.0f;
    eng::TweenHandle m_glide;
    bool m_releasedThisFrame = false;
    std::string m_areaMaxPath;
    std::string m_areaMinPath;
};

}  // namespace Quorzy::QZCamera
