/*
 * Input and outside calls do not move the camera directly in most cases: they set a goal,
 * targetPos for the place and orSize for the size, and LateUpdate brings the camera toward both.
 * Update reads the drag before the zoom, and both goals are limited there, the place to a quad on
 * the ground and the size to a range. The quad is blended from two areas by the current size, so
 * it changes while the view zooms. SetCameraTargetPos instead hands the camera to a tween and
 * holds the per-frame work until it ends.
 */
#include "Camera/CameraController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "Camera/CameraTool.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/world/Camera.h"
#include "Frame/Send.h"
#include "Levels/LevelMgr.h"

namespace Quorzy::QZCamera {

ENG_REGISTER_COMPONENT(CameraController)

namespace {

// The first levels teach tapping only: the board holds still.
constexpr int FIRST_PAN_LEVEL = 3;
// Zooming is taught on level 6; before it the view keeps the size the battle camera gives it.
constexpr int FIRST_ZOOM_LEVEL = 6;
constexpr float GLIDE_SECONDS = 0.75f;
// The wheel reads in notches; the zoom factors were tuned for an axis giving a tenth per notch.
constexpr float WHEEL_AXIS_PER_NOTCH = 0.1f;

int CameraControllerCurrentLevel() { return LevelMgr::Instance().CurrentLevel(); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void CameraController::Awake()
{
    m_camera = gameObject().GetComponent<eng::Camera>();
    if (!m_camera) {
        spdlog::warn("挂载错误，身上没有摄像机");
        SetEnabled(false);
        return;
    }
    // The paths come from Load, which therefore has to run before this.
    ResolveArea(m_areaMaxPath, AreaMaxSize);
    ResolveArea(m_areaMinPath, AreaMinSize);
    for (ViewableCameraArea* area : {AreaMaxSize.Get(), AreaMinSize.Get()}) {
        if (area) {
            area->AppToCamera = this;
        }
    }
}

void CameraController::OnEnable()
{
    if (eng::Camera* cam = m_camera.Get()) {
        // Both goals start at the camera's present state, so enabling does not set it moving
        // toward an old target.
        targetPos = cam->transform().position();
        orSize = CurrentSize();
    }
}

void CameraController::Update()
{
    if (!OpenCameraUpdate || !m_camera) {
        return;
    }
    UpdateDragCamera();
    UpdateZoomCamera();
}

void CameraController::LateUpdate()
{
    // The flag is lowered before the camera moves below. If the camera is still easing back,
    // UpdateCameraTransform raises isDrag again in the same frame.
    if (m_releasedThisFrame) {
        m_releasedThisFrame = false;
        isDrag = false;
    }
    if (OpenCameraUpdate && m_camera && (OpenCameraDrag || OpenCameraZoom)) {
        UpdateCameraTransform();
    }
}

void CameraController::SetOpenCamera(bool isOpen, float size)
{
    OpenCameraUpdate = isOpen;
    // The size is taken as given, without the clamp that SetCameraView applies.
    orSize = size;
}

void CameraController::SetCameraPos(const glm::vec3& pos, bool isAllowOuter)
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return;
    }
    glm::vec3 place = pos;
    if (!isAllowOuter && EnableViewBlockRange && IsOutOfBounds(pos, &CameraController::GetInnerPos)) {
        place = LimitPosition(targetPos, &CameraController::GetInnerPos);
    }
    // The goal moves together with the camera; otherwise the next LateUpdate would pull it back to
    // the old target.
    targetPos = place;
    cam->transform().SetPosition(place);
}

void CameraController::SetCameraTargetPos(const glm::vec3& pos)
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return;
    }
    // Stops Update and LateUpdate from steering the camera while the tween does; completion turns
    // them on again.
    OpenCameraUpdate = false;
    targetPos = glm::vec3(pos.x, targetPos.y, pos.z);
    // Only a goal off the board is pulled back: one inside it is where the player has to look.
    if (IsOutOfBounds(targetPos, &CameraController::GetInnerPos)) {
        targetPos = LimitPosition(targetPos, &CameraController::GetInnerPos);
    }
    // An earlier glide is ended first, so that two tweens do not move the same camera.
    m_glide.Kill();
    m_glide = eng::Tweens::Move(cam->transform(), targetPos, GLIDE_SECONDS)
                  .SetTarget(&cam->gameObject())
                  .OnComplete([this] { OpenCameraUpdate = true; });
}

void CameraController::SetCameraView(float value) { orSize = std::clamp(value, minGraphicSize, maxGraphicSize); }

void CameraController::FocusMove(const glm::vec3& goal, glm::vec2 screenRate)
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return;
    }
    // Holds off dragging and makes the camera ease to the goal. UpdateCameraTransform clears it on
    // arrival, StopFocus when called earlier.
    InnerBlockDrag = true;
    inDrag = false;
    const glm::vec2 screen = ScreenSize();
    const glm::vec2 at(screenRate.x * screen.x, screenRate.y * screen.y);
    const glm::vec3 d = CameraTool::GetCameraDir(*cam, at);
    const glm::vec3 m = CameraTool::GetMousePointInPlane(*cam, GroundY, at);
    // Follows the view ray from the goal to the ground, then adds the camera's offset from the
    // ground point it now sees there. With ground 0, goal (4, 2, 6), d (0, -0.8, 0.6) and the
    // camera at (0, 10, 0), t is 2.5, the ground point is (4, 0, 7.5), m is (0, 0, 7.5) and the
    // target becomes (4, 10, 0). The ray must not be level, since d.y divides.
    const float t = -(goal.y - GroundY) / d.y;
    const glm::vec3 c = cam->transform().position();
    targetPos = glm::vec3(goal.x + d.x * t + (c.x - m.x), c.y, goal.z + d.z * t + (c.z - m.z));
}

void CameraController::StopFocus()
{
    if (eng::Camera* cam = m_camera.Get()) {
        // Makes the present place the goal, so the camera stops here instead of going on to the
        // focus point.
        targetPos = cam->transform().position();
    }
    InnerBlockDrag = false;
}

// Tells where the size lies in its range: 20 between 15 and 40 gives 0.2. Equal limits give 1,
// which avoids dividing by zero and selects the AreaMaxSize corners.
float CameraController::HeightRate() const
{
    if (maxGraphicSize == minGraphicSize) {
        return 1.0f;
    }
    return Clamp01((CurrentSize() - minGraphicSize) / (maxGraphicSize - minGraphicSize));
}

glm::vec2 CameraController::GetInnerPos(Four_Angle corner) const
{
    ViewableCameraArea* out = AreaMaxSize.Get();
    if (!out) {
        return glm::vec2(0.0f);
    }
    const auto i = static_cast<std::size_t>(corner);
    const glm::vec2 full = out->GetInnerPoints()[i];
    ViewableCameraArea* in = AreaMinSize.Get();
    // At rate 0 the corner is that of AreaMinSize, at 1 that of AreaMaxSize. With x at 10 and 5
    // and a rate of 0.2 the result is 9. Without AreaMinSize the larger size's corner holds
    // throughout.
    return in ? glm::mix(in->GetInnerPoints()[i], full, HeightRate()) : full;
}

glm::vec2 CameraController::GetOutPos(Four_Angle corner) const
{
    ViewableCameraArea* out = AreaMaxSize.Get();
    if (!out) {
        return glm::vec2(0.0f);
    }
    const auto i = static_cast<std::size_t>(corner);
    const glm::vec2 full = out->GetOuterPoints()[i];
    ViewableCameraArea* in = AreaMinSize.Get();
    return in ? glm::mix(in->GetOuterPoints()[i], full, HeightRate()) : full;
}

bool CameraController::IsOutOfBounds(const glm::vec3& goal, CornerFunc corners) const
{
    // The corners go round the quad in order, the same in LimitPosition. The second component of
    // these points is world z, as height plays no part in the bounds.
    return !CameraTool::IsPointInsideQuad(glm::vec2(goal.x, goal.z), (this->*corners)(Four_Angle::rightBot),
                                          (this->*corners)(Four_Angle::leftBot),
                                          (this->*corners)(Four_Angle::leftTop),
                                          (this->*corners)(Four_Angle::rightTop));
}

glm::vec3 CameraController::LimitPosition(const glm::vec3& pos, CornerFunc corners) const
{
    const glm::vec2 c = CameraTool::FindClosestPoint(
        glm::vec2(pos.x, pos.z), (this->*corners)(Four_Angle::rightBot), (this->*corners)(Four_Angle::leftBot),
        (this->*corners)(Four_Angle::leftTop), (this->*corners)(Four_Angle::rightTop));
    return {c.x, pos.y, c.y};
}

void CameraController::UpdateDragCamera()
{
    eng::Camera* cam = m_camera.Get();
    // A pan gives way to a focus move and to a pinch, and is off below level 3.
    if (!cam || !OpenCameraDrag || InnerBlockDrag || isZooming || eng::Input::TouchCount() == 2 ||
        CameraControllerCurrentLevel() < FIRST_PAN_LEVEL) {
        return;
    }
    const glm::vec2 pointer = eng::Input::MousePosition();
    if (eng::Input::GetMouseButtonDown(0)) {
        // Remembers the ground point under the pointer at the press. Making the current place the
        // goal also stops any easing still under way.
        DragPos = PointInPlane(BaseY, pointer);
        targetPos = cam->transform().position();
        if (OpenDratAtPointUI && CameraTool::ScenePosOnUI(pointer)) {
            spdlog::info("当前触摸在UI上");
        } else {
            inDrag = true;
        }
    }
    if (eng::Input::GetMouseButtonUp(0)) {
        // Lowered after this frame's updates: the board hears the same release and must still see the pan.
        m_releasedThisFrame = true;
        inDrag = false;
        // A pan with easing may have gone into the outer margin; pulling the goal back to the
        // inner quad makes the camera return after release.
        if (EnableViewBlockRange && IsOutOfBounds(targetPos, &CameraController::GetInnerPos)) {
            targetPos = LimitPosition(targetPos, &CameraController::GetInnerPos);
        }
    }
    if (eng::Input::GetMouseButton(0) && inDrag && eng::Input::TouchCount() <= 1) {
        const glm::vec3 m = PointInPlane(BaseY, pointer);
        // Moves the camera so that the grabbed point is under the pointer again. Grabbed at x 3,
        // pointer now over x 5, camera at x 0: the goal is 3 + (0 - 5) = -2, and from there the
        // pointer is over 3.
        glm::vec3 candidate = DragPos + (cam->transform().position() - m);
        if (EnableViewBlockRange) {
            // With easing on, the pan may reach the outer corners for as long as the finger is
            // down; without it the inner quad is the limit at once.
            const CornerFunc bounds = OpenEasing ? &CameraController::GetOutPos : &CameraController::GetInnerPos;
            if (IsOutOfBounds(candidate, bounds)) {
                candidate = LimitPosition(candidate, bounds);
            }
        }
        targetPos = candidate;
    }
}

void CameraController::UpdateZoomCamera()
{
    // The distance must be read before the zoom is applied, because GetTouchDistanceChange is what
    // sets and clears isZooming, which HandleTouchZoom checks.
    if (!OpenCameraZoom || !m_camera) {
        return;
    }
    // Two fingers pinch on a phone and on a desktop touch screen; the desktop's wheel zooms too.
    HandleTouchZoom(GetTouchDistanceChange());
    if (!eng::Input::IsMobilePlatform()) {
        HandleMouseScroll();
    }
}

float CameraController::GetTouchDistanceChange()
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return 0.0f;
    }
    const int touches = eng::Input::TouchCount();
    if (touches == 2) {
        isZooming = true;
        const eng::Touch first = eng::Input::GetTouch(0);
        const eng::Touch second = eng::Input::GetTouch(1);
        const float distance = glm::distance(first.position, second.position);
        // The distance at the second finger's landing is the starting point, so the pinch begins
        // without a jump in size.
        if (second.phase == eng::TouchPhase::Began) {
            InitDistance = ThisDistance = distance;
            return 0.0f;
        }
        if (second.phase == eng::TouchPhase::Moved) {
            // The change is counted from the last distance used: 200 growing to 230 returns 30,
            // and 230 is then stored. Only the second finger's phase is looked at; what the first
            // does alone is added when the second next moves.
            const float change = distance - InitDistance;
            InitDistance = ThisDistance = distance;
            return change;
        }
        return 0.0f;
    }
    // Runs once, on the first call after the number of touches stops being two.
    if (isZooming) {
        isZooming = false;
        zoomLimitEasing = false;
        if (touches == 1) {
            // The finger that stays carries on panning from where it is, without a jump.
            DragPos = PointInPlane(BaseY, eng::Input::GetTouch(0).position);
        }
        targetPos = cam->transform().position();
    }
    return 0.0f;
}

void CameraController::HandleTouchZoom(float change)
{
    // Dividing by the screen width makes the same share of the screen zoom equally at any
    // resolution. Spreading by 30 pixels on a width of 1200 with sensitivity 40 lowers orSize by
    // 1.
    if (!isZooming) {
        return;
    }
    // Spreading the fingers makes the view smaller: zoom in.
    orSize = std::clamp(orSize - change * RollerSensitivity / ScreenSize().x, minGraphicSize, maxGraphicSize);
    if (IsOutOfBounds(targetPos, &CameraController::GetInnerPos)) {
        targetPos = LimitPosition(targetPos, &CameraController::GetInnerPos);
        zoomLimitEasing = true;
    }
}

void CameraController::HandleMouseScroll()
{
    // One notch at the default sensitivity of 40 gives 1 * 0.1 * 40 = 4 units of size.
    const float a = eng::Input::MouseScrollDelta().y * WHEEL_AXIS_PER_NOTCH * RollerSensitivity;
    // No value other than zero lies below the smallest positive float, so this returns only when
    // the wheel did not turn.
    if (std::abs(a) < std::numeric_limits<float>::denorm_min()) {
        return;
    }
    orSize = std::clamp(orSize - a, minGraphicSize, maxGraphicSize);
    // Only zooming out checks the bounds here, and the corners used are those of the size the
    // camera has now, not of the new orSize.
    if (a < 0.0f && IsOutOfBounds(targetPos, &CameraController::GetInnerPos)) {
        targetPos = LimitPosition(targetPos, &CameraController::GetInnerPos);
        zoomLimitEasing = true;
    }
}

void CameraController::UpdateCameraTransform()
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return;
    }
    eng::Transform& t = cam->transform();
    const glm::vec3 position = t.position();
    const glm::vec3 towards = targetPos - position;
    // The squared distance is compared, so the camera counts as arrived within 0.1 units and is
    // left there without a final snap.
    if (glm::dot(towards, towards) >= 0.01f) {
        if (InnerBlockDrag || zoomLimitEasing || (OpenEasing && moveSmoothSpeed > 0.0f)) {
            // Covers a share of the remaining way: speed 10 at 0.02 seconds gives a fifth. The
            // clamp keeps a long frame from overshooting the goal.
            t.SetPosition(glm::mix(position, targetPos, Clamp01(moveSmoothSpeed * eng::Time::deltaTime())));
        } else {
            t.SetPosition(targetPos);
        }
        isDrag = true;
    } else {
        // Arrival ends a focus move and the easing after a zoom, so dragging works again and later
        // moves follow OpenEasing.
        InnerBlockDrag = false;
        zoomLimitEasing = false;
        // Come to rest after the finger has gone (easing back from the margin, say): the next tap is a tap.
        if (!inDrag) {
            isDrag = false;
        }
    }
    if (CameraControllerCurrentLevel() >= FIRST_ZOOM_LEVEL) {
        const float size = CurrentSize();
        // The size eases the same way: from 20 toward 19 at a share of 0.2 it becomes 19.8, and it
        // rests once within 0.1. The message goes out in each frame that still changes the size,
        // so listeners get it repeatedly.
        if (std::abs(size - orSize) >= 0.1f) {
            Send::SendMsg(SendType::FinishScaleGuide);
            SetCurrentSize(size + (orSize - size) * Clamp01(zoomSmoothSpeed * eng::Time::deltaTime()));
        }
    }
}

glm::vec3 CameraController::PointInPlane(float y, glm::vec2 screenPos) const
{
    // Needs a camera; the callers check for one first.
    return CameraTool::GetMousePointInPlane(*m_camera, y, screenPos);
}

float CameraController::CurrentSize() const
{
    const eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return 0.0f;
    }
    // One number stands for either projection, so minGraphicSize and maxGraphicSize have to be in
    // the unit the camera uses.
    return cam->orthographic ? cam->orthographicSize : cam->fieldOfView;
}

void CameraController::SetCurrentSize(float size)
{
    eng::Camera* cam = m_camera.Get();
    if (!cam) {
        return;
    }
    if (cam->orthographic) {
        cam->orthographicSize = size;
    } else {
        cam->fieldOfView = size;
    }
}

glm::vec2 CameraController::ScreenSize() const { return glm::vec2(m_camera->targetSize()); }

void CameraController::ResolveArea(const std::string& path, eng::Ref<ViewableCameraArea>& into) const
{
    // An area that is already set wins over the path.
    if (path.empty() || into) {
        return;
    }
    // From the nearest ancestor that has the path: the rig may itself hang below other objects.
    eng::Transform* found = nullptr;
    // The search starts at this object and stops at the first ancestor with the path. If that
    // object carries no area, the error is logged and no higher ancestor is tried.
    for (const eng::Transform* at = &transform(); at && !found; at = at->parent()) {
        found = at->Find(path);
    }
    ViewableCameraArea* area = found ? found->gameObject().GetComponent<ViewableCameraArea>() : nullptr;
    if (!area) {
        spdlog::error("CameraController: no ViewableCameraArea at {}", path);
        return;
    }
    into = area;
}

void CameraController::Load(const nlohmann::json& s)
{
    // A key that is absent leaves the present value in place. The numbers are taken unchecked, and
    // std::clamp needs minGraphicSize to be no greater than maxGraphicSize.
    OpenCameraUpdate = s.value("OpenCameraUpdate", OpenCameraUpdate);
    OpenCameraDrag = s.value("OpenCameraDrag", OpenCameraDrag);
    OpenCameraZoom = s.value("OpenCameraZoom", OpenCameraZoom);
    EnableViewBlockRange = s.value("EnableViewBlockRange", EnableViewBlockRange);
    GroundY = s.value("GroundY", GroundY);
    minGraphicSize = s.value("minGraphicSize", minGraphicSize);
    maxGraphicSize = s.value("maxGraphicSize", maxGraphicSize);
    RollerSensitivity = s.value("RollerSensitivity", RollerSensitivity);
    zoomSmoothSpeed = s.value("zoomSmoothSpeed", zoomSmoothSpeed);
    BaseY = s.value("BaseY", BaseY);
    moveSmoothSpeed = s.value("moveSmoothSpeed", moveSmoothSpeed);
    OpenDratAtPointUI = s.value("OpenDratAtPointUI", OpenDratAtPointUI);
    OpenEasing = s.value("OpenEasing", OpenEasing);
    m_areaMaxPath = s.value("AreaMaxSize", m_areaMaxPath);
    m_areaMinPath = s.value("AreaMinSize", m_areaMinPath);
}

}  // namespace Quorzy::QZCamera
