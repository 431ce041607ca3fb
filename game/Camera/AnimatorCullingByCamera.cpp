/*
 * Start finds the camera, the renderer and the eyes; after that LateUpdate tests each frame
 * whether the object is in view and stores the answer for IsInView. The test uses the renderer's
 * box against the camera's frustum, or just the object's position when there is no renderer. It
 * switches nothing itself: an outside caller reads the answer and calls SetAnimatorActive, which
 * drives the animator and the eyes. The frustum planes are shared by all parts through PlanesOf.
 */
#include "Camera/AnimatorCullingByCamera.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Frustum.h"
#include "engine/world/Renderable.h"

ENG_REGISTER_COMPONENT(AnimatorCullingByCamera)

namespace {

// Every part asks about the same camera in a frame; its planes are worked out once a frame, and again only
// when it moves or zooms within the frame. The generation tells each part whether they are the ones it last
// tested against.
const eng::Frustum::Planes& PlanesOf(const eng::Camera& camera, std::uint64_t& generation)
{
    // The values the cached planes are checked against. The frame number is among them, so the
    // planes are worked out at least once in each frame that asks.
    struct Key {
        const eng::Camera* camera = nullptr;
        std::uint64_t frame = 0;
        unsigned transformVersion = 0;
        bool orthographic = true;
        float orthographicSize = 0.0f;
        float fieldOfView = 0.0f;
        float nearClip = 0.0f;
        float farClip = 0.0f;
        bool operator==(const Key&) const = default;
    };
    static Key cached;
    static eng::Frustum::Planes planes{};
    static std::uint64_t made = 0;
    const Key now{&camera,
                  eng::Time::frameCount(),
                  camera.transform().version(),
                  camera.orthographic,
                  camera.orthographicSize,
                  camera.fieldOfView,
                  camera.nearClipPlane,
                  camera.farClipPlane};
    if (!(now == cached)) {
        const eng::Frustum::Planes fresh = eng::Frustum::CalculateFrustumPlanes(camera);
        // The generation rises only if the planes really differ. A camera that stands still keeps
        // its number from frame to frame, which lets parts reuse their last answer.
        const bool same = std::equal(fresh.begin(), fresh.end(), planes.begin(), [](const auto& a, const auto& b) {
            return a.normal == b.normal && a.distance == b.distance;
        });
        cached = now;
        planes = fresh;
        made += same ? 0 : 1;
    }
    generation = made;
    return planes;
}

}  // namespace

void AnimatorCullingByCamera::Start()
{
    _animator = gameObject().GetComponent<eng::Animator>();
    if (!targetCamera) {
        targetCamera = eng::Camera::main();
        if (!targetCamera) {
            spdlog::error("未找到相机！脚本将失效");
            SetEnabled(false);
            return;
        }
    }
    // The renderer is looked for at the given path first, then on this object, then among its
    // children. A path that leads nowhere is logged and falls through to the other two.
    if (!m_rendererPath.empty()) {
        if (eng::Transform* target = transform().Find(m_rendererPath)) {
            _targetRenderer = target->gameObject().GetComponent<eng::Renderable>();
        } else {
            spdlog::error("AnimatorCullingByCamera on {}: no renderer at {}", gameObject().name(), m_rendererPath);
        }
    }
    if (!_targetRenderer) {
        _targetRenderer = gameObject().GetComponent<eng::Renderable>();
    }
    if (!_targetRenderer) {
        _targetRenderer = gameObject().GetComponentInChildren<eng::Renderable>(true);
    }
    if (!_targetRenderer) {
        spdlog::warn("当前物体及子物体无Renderer组件，将使用Transform位置进行粗略检测");
    }
    // Must come before the first SetAnimatorActive, which may set the eyes to zero scale; that
    // zero would then be recorded as the authored scale.
    TakeEyes();
}

void AnimatorCullingByCamera::LateUpdate() { m_isInView = IsObjectInCameraView(); }

bool AnimatorCullingByCamera::IsObjectInCameraView() const
{
    const eng::Camera* camera = targetCamera.Get();
    if (!camera) {
        return false;
    }
    if (const eng::Renderable* renderer = _targetRenderer.Get()) {
        eng::Bounds box = renderer->bounds();
        box.Expand(cullingOffset);
        // Zero is also a valid generation, so m_tested.known is what tells a part that was not
        // tested yet from one with a stored answer.
        std::uint64_t generation = 0;
        const eng::Frustum::Planes& planes = PlanesOf(*camera, generation);
        // A resting head under a still camera: the answer of the last frame.
        if (m_tested.known && m_tested.planes == generation && m_tested.box.center == box.center &&
            m_tested.box.extents == box.extents) {
            return m_tested.inView;
        }
        const bool inView = eng::Frustum::TestPlanesAABB(planes, box);
        m_tested = {box, generation, inView, true};
        return inView;
    }
    // Here cullingOffset is a fraction of the viewport, while above it enlarges the box: 0.1
    // accepts x and y from -0.1 to 1.1. The z test drops points behind the camera.
    const glm::vec3 v = camera->WorldToViewportPoint(transform().position());
    const float offset = cullingOffset;
    return v.x >= -offset && v.x <= 1.0f + offset && v.y >= -offset && v.y <= 1.0f + offset && v.z > 0.0f;
}

void AnimatorCullingByCamera::SetAnimatorActive(bool active)
{
    eng::Animator* animation = _animator.Get();
    // With no animator the request is remembered and passed on each time, even if unchanged, so
    // the listener has to cope with repeats.
    if (!animation) {
        m_allowed = active;
        if (onActiveChanged) {
            onActiveChanged(active);
        }
        return;
    }
    if (animation->enabled() != active) {
        if (active) {
            // Back in view: start again from the authored pose rather than where it froze; the eyes too,
            // which the animation may not own.
            for (std::size_t i = 0; i < eyeTransforms.size() && i < m_eyeScales.size(); ++i) {
                // Index i pairs an eye with its scale. A destroyed eye is skipped but keeps its
                // slot, so the pairs after it stay matched.
                if (eng::GameObject* eye = eyeTransforms[i].Get()) {
                    eye->transform().SetLocalScale(m_eyeScales[i]);
                }
            }
        }
        animation->SetEnabled(active);
        if (active) {
            animation->Rebind();
        }
    }
    // Runs on every request that leaves the animator off, not only on a change, so the eyes are
    // also hidden when the animator was off from the start.
    if (!animation->enabled()) {
        for (const auto& eye : eyeTransforms) {
            if (eng::GameObject* e = eye.Get()) {
                e->transform().SetLocalScale(glm::vec3(0.0f));
            }
        }
    }
}

void AnimatorCullingByCamera::TakeEyes()
{
    for (const std::string& path : m_eyePaths) {
        eng::Transform* eye = transform().Find(path);
        if (!eye) {
            spdlog::error("AnimatorCullingByCamera on {}: no eye at {}", gameObject().name(), path);
            continue;
        }
        eyeTransforms.emplace_back(&eye->gameObject());
    }
    m_eyePaths.clear();
    m_eyeScales.clear();
    // Covers eyes put into eyeTransforms beforehand as well as those found by path. An empty
    // reference gets scale 1 to keep both lists the same length.
    for (const auto& eye : eyeTransforms) {
        m_eyeScales.push_back(eye ? eye->transform().localScale() : glm::vec3(1.0f));
    }
}

// Only stores the paths; Start resolves them, so settings loaded later than that have no effect on
// the eyes or the renderer.
void AnimatorCullingByCamera::Load(const nlohmann::json& s)
{
    cullingOffset = s.value("cullingOffset", cullingOffset);
    m_rendererPath = s.value("renderer", std::string());
    if (const auto it = s.find("eyeTransforms"); it != s.end()) {
        m_eyePaths = it->get<std::vector<std::string>>();
    }
}
