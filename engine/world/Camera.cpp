/*
 * Keeps a list of the enabled cameras and converts points between world, viewport and screen
 * space. OnEnable and OnDisable maintain the list that main and GetAllCameras read. The
 * conversions rest on pixelRect for the screen side and on the projection and view matrices for
 * the world side, computed afresh on each call, so changed fields or transforms take effect at
 * once. ViewportToWorldPoint undoes the projection by hand, so it must stay in step with
 * projectionMatrix.
 */
#include "engine/world/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/world/Colors.h"

namespace eng {

ENG_REGISTER_COMPONENT(Camera)

namespace {

// The static inside the function is built on first use, so the list does not depend on the
// initialisation order of other files. It holds plain pointers and owns nothing.
std::vector<Camera*>& Enabled()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

std::uint64_t g_enableCounter = 0;

}  // namespace

Camera* Camera::main()
{
    // The list is in enable order, so with several matches the camera enabled earliest wins,
    // whatever its depth.
    for (Camera* c : Enabled()) {
        if (c->tag == "MainCamera" || c->name() == "Main Camera") {
            return c;
        }
    }
    return nullptr;
}

void Camera::GetAllCameras(std::vector<Camera*>& out)
{
    out.assign(Enabled().begin(), Enabled().end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer (this runs every frame).
    for (std::size_t i = 1; i < out.size(); ++i) {
        Camera* c = out[i];
        std::size_t j = i;
        // The strict comparison keeps equal depths in enable order: A at 0, B at -1 and C at 0
        // come out as B, A, C.
        for (; j > 0 && out[j - 1]->depth > c->depth; --j) {
            out[j] = out[j - 1];
        }
        out[j] = c;
    }
}

int Camera::allCamerasCount() { return static_cast<int>(Enabled().size()); }

void Camera::OnEnable()
{
    m_enableOrder = ++g_enableCounter;
    Enabled().push_back(this);
}

void Camera::OnDisable()
{
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

glm::ivec2 Camera::targetSize() const
{
    const glm::ivec2 size = m_targetSize ? *m_targetSize : Platform::ScreenSize();
    return glm::max(size, glm::ivec2(1));
}

glm::vec4 Camera::pixelRect() const
{
    // The origin is clamped first, then the size to what is left of the screen. A rect of (0.5, 0,
    // 1, 1) on 1920x1080 gives (960, 0, 960, 1080). The floor of one pixel keeps aspect and
    // ScreenToViewportPoint from dividing by zero.
    const glm::vec2 size(targetSize());
    const glm::vec4 r(std::clamp(rect.x, 0.0f, 1.0f), std::clamp(rect.y, 0.0f, 1.0f), rect.z, rect.w);
    const float w = std::clamp(r.z, 0.0f, 1.0f - r.x);
    const float h = std::clamp(r.w, 0.0f, 1.0f - r.y);
    return {r.x * size.x, r.y * size.y, std::max(1.0f, w * size.x), std::max(1.0f, h * size.y)};
}

float Camera::aspect() const
{
    const glm::vec4 r = pixelRect();
    return r.z / r.w;
}

glm::mat4 Camera::projectionMatrix() const
{
    const float nearPlane = nearClipPlane;
    // A far plane on or before the near one would give a singular matrix.
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    // The clamps keep the tangent of the half angle finite and above zero, and the near distance
    // above zero, as a perspective matrix needs.
    const float fov = glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f));
    return glm::perspective(fov, aspect(), std::max(nearPlane, 1e-4f), farPlane);
}

glm::mat4 Camera::cameraToWorldMatrix() const
{
    // The mirrored z is applied first, so the view point (0, 0, -1) lands one unit along +z before
    // the rotation. The transform's scale is left out; worldToCameraMatrix relies on that to
    // invert by conjugate and negated position.
    const Transform& t = transform();
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
           glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
}

glm::mat4 Camera::worldToCameraMatrix() const
{
    const Transform& t = transform();
    // The inverse of a rotation and a translation, without a general inverse.
    const glm::mat4 invRot = glm::mat4_cast(glm::conjugate(t.rotation()));
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * invRot *
           glm::translate(glm::mat4(1.0f), -t.position());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const
{
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const
{
    const float distance = v.z;
    // Under perspective the half height grows with distance: 60 degrees at distance 10 gives
    // tan(30) * 10, about 5.77. An orthographic view has the same height at every distance.
    const float halfH = orthographic
                            ? orthographicSize
                            : std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)) * 0.5f) * distance;
    const float halfW = halfH * aspect();
    const glm::vec4 view((v.x * 2.0f - 1.0f) * halfW, (v.y * 2.0f - 1.0f) * halfH, -distance, 1.0f);
    return glm::vec3(cameraToWorldMatrix() * view);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const
{
    const glm::vec4 r = pixelRect();
    return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const
{
    const glm::vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const
{
    const glm::vec3 onNear = ViewportToWorldPoint(glm::vec3(viewport, nearClipPlane));
    if (orthographic) {
        return Ray(onNear, transform().forward());
    }
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const
{
    return ViewportPointToRay(glm::vec2(ScreenToViewportPoint(glm::vec3(screen, 0.0f))));
}

void Camera::Load(const nlohmann::json& s)
{
    // A missing key keeps the current value, while a value of the wrong type makes the JSON
    // library throw.
    orthographic = s.value("orthographic", orthographic);
    orthographicSize = s.value("orthographicSize", orthographicSize);
    fieldOfView = s.value("fieldOfView", fieldOfView);
    nearClipPlane = s.value("nearClipPlane", nearClipPlane);
    farClipPlane = s.value("farClipPlane", farClipPlane);
    depth = s.value("depth", depth);
    cullingMask = s.value("cullingMask", cullingMask);
    tag = s.value("tag", tag);
    backgroundColor = Colors::Read(s, "backgroundColor", backgroundColor);
    if (const auto it = s.find("clearFlags"); it != s.end()) {
        const std::string flags = it->is_string() ? it->get<std::string>() : std::string();
        if (flags == "SolidColor") {
            clearFlags = ClearFlags::SolidColor;
        } else if (flags == "Nothing") {
            clearFlags = ClearFlags::Nothing;
        } else {
            spdlog::error("Camera: unknown clearFlags {}", it->dump());
        }
    }
    if (const auto it = s.find("rect"); it != s.end() && it->is_array() && it->size() == 4) {
        rect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
    }
}

}  // namespace eng
