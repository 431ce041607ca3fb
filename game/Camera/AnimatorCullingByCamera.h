#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class Camera;
class Renderable;
}  // namespace eng

// Tells whether an animated gecko part is in the camera's view, and switches its animation on and off for the
// culling manager. The animation is the Animator on the same object.
// Template settings: cullingOffset, eyeTransforms (paths below this object).
class AnimatorCullingByCamera : public eng::Component {
    ENG_COMPONENT("AnimatorCullingByCamera")
public:
    eng::Ref<eng::Camera> targetCamera;
    float cullingOffset = 0.1f;
    // Hidden while the animation is off.
    std::vector<eng::Ref<eng::GameObject>> eyeTransforms;

    bool IsInView() const { return m_isInView; }
    eng::Animator* animator() const { return _animator.Get(); }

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
    // Each eye's scale as authored: what switching the animation back on restores.
    std::vector<glm::vec3> m_eyeScales;
};
