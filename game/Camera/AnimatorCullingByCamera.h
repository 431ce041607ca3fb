#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/world/Bounds.h"

namespace eng {
class Animator;
class Camera;
class Renderable;
}  // namespace eng

// Tells whether an animated gecko part is in the camera's view, and switches its animation on and off for the
// culling manager. The animation is the Animator on the same object, or, on an object without one, whatever
// onActiveChanged starts and stops (a gecko whose head is an object only while it plays).
// Template settings: cullingOffset, eyeTransforms (paths below this object), renderer (the path of the object
// whose renderer is looked at; this object and its children otherwise).
class AnimatorCullingByCamera : public eng::Component {
    ENG_COMPONENT("AnimatorCullingByCamera")
public:
    eng::Ref<eng::Camera> targetCamera;
    float cullingOffset = 0.1f;
    // Hidden while the animation is off.
    std::vector<eng::Ref<eng::GameObject>> eyeTransforms;

    bool IsInView() const { return m_isInView; }
    eng::Animator* animator() const { return _animator.Get(); }
    // Without an animator: what the manager last asked for (off until it first asks, as an animator starts).
    bool AnimationAllowed() const { return m_allowed; }
    // Told every time the manager asks, whether or not the answer changed.
    std::function<void(bool)> onActiveChanged;

    void Start() override;
    void LateUpdate() override;
    void Load(const nlohmann::json& settings) override;

    void SetAnimatorActive(bool active);
    bool IsObjectInCameraView() const;


private:
    void TakeEyes();

    bool m_isInView = false;
    eng::Ref<eng::Animator> _animator;
    eng::Ref<eng::Renderable> _targetRenderer;
    std::vector<std::string> m_eyePaths;
    std::string m_rendererPath;
    bool m_allowed = false;
    // Each eye's scale as authored: what switching the animation back on restores.
    std::vector<glm::vec3> m_eyeScales;
    // The last box tested against the camera, and the answer.
    struct Tested {
        eng::Bounds box;
        std::uint64_t planes = 0;
        bool inView = false;
        bool known = false;
    };
    mutable Tested m_tested;
};
