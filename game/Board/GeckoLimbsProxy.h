#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Board/MoveType.h"
#include "engine/core/ComponentRegistry.h"

#include <glm/gtc/quaternion.hpp>

namespace eng {
class Animator;
class GameObject;
class Material;
class MeshFilter;
class MeshPartsRenderer;
class MeshRenderer;
class Transform;
}  // namespace eng
class ColorProxy;
class GeckoItemView;

// The head, the legs and the eyes of a gecko: they sit on the body nodes and follow them, swing the legs
// while the gecko runs, blink now and then at rest and whirl the eyes after a strike. The legs are objects only
// while they ride on the nodes (the gecko moves, wobbles or shows its red outline); at rest they go back to the
// pool. Either way a renderer of the gecko per pair draws their shared meshes, so they keep their place in the
// draw order among the other geckos' legs.
// Template settings (paths below the gecko's root):
//   { "type": "GeckoLimbsProxy", "headAni": "PR_GeckoHead/GeckoHead1_top",
//     "limbsMesh": ["PR_GeckoHead/GeckoHead1_top", ...], "eyeGo": ".../Eyes",
//     "legs": ["GeckoForeLeg", "GeckoHindLeg"] (the templates of the fore and the hind pair, each with its
//     Animator), "whirlEyes": "GeckoWhirlEyes" (the template of the whirling eyes, made on first need under the
//     head) }
class GeckoLimbsProxy : public eng::Component {
    ENG_COMPONENT("GeckoLimbsProxy")
public:
    static constexpr const char* HEAD_CHILD = "PR_GeckoHead";
    static constexpr const char* LEG_PAIR_NAMES[2] = {"ForeLegs", "HindLegs"};
    static constexpr const char* CULLING_PATH = "PR_GeckoHead/GeckoHead1_top";

    ColorProxy* colorProxy = nullptr;
    eng::Animator* headAni = nullptr;
    std::vector<eng::Animator*> legsAni;  // while the legs are objects
    std::vector<eng::MeshRenderer*> limbsMesh;
    std::vector<GeckoItemView*> pointViews;
    std::vector<eng::GameObject*> redOutlineList;
    eng::Transform* headTran = nullptr;
    eng::Transform* foreLegTran = nullptr;  // null at rest
    eng::Transform* hindLegTran = nullptr;  // null at rest
    // What draws the fore and the hind pair: null until the gecko is first built.
    eng::MeshPartsRenderer* legPairs[2] = {nullptr, nullptr};
    eng::GameObject* eyeGo = nullptr;
    eng::GameObject* whirlEyeGo = nullptr;  // null until the gecko first strikes
    std::shared_ptr<eng::Material> defaultMaterial;
    std::shared_ptr<eng::Material> flashMaterial;
    bool isCreatedRed = false;
    int foreLegIndex = 2;
    int hindLegIndex = 0;
    int headIndex = 0;
    float time = 0.0f;
    float interval = 4.0f;

    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    void HeadAni();
    void SetColor(int color);
    void SetData(const std::vector<GeckoItemView*>& _pointViews);
    void SetSpeed(float speed);
    void OnMove(bool isMove, MoveType moveType);
    void Move();
    // The legs ride on their nodes' objects while the gecko moves; at rest (when its nodes have none) they are
    // drawn where they lay on the gecko.
    void FollowNodes(bool follow);
    bool LegsAttached() const { return foreLegTran || hindLegTran; }
    void MoveToHole();
    void SetEye(bool isWhirl);
    void Flash();
    void ClearOutLine();
    void ClearData();

private:
    void Resolve();
    void AttachOutline(const char* templateName, eng::Transform* parent);
    // Takes the legs from the pool under the gecko, where they last lay; false when they were already there.
    bool AttachLegs();
    // Leaves the legs drawn where they lie and gives their objects back.
    void RestLegs();
    void ResetLegAnimation();
    void ApplyLegMaterial(const std::shared_ptr<eng::Material>& material);
    void MakeLegPairs();
    // The pairs' pieces where the leg objects are now.
    void DrawLegs();

    struct LegPlace {
        glm::vec3 position{0.0f};
        glm::quat rotation = glm::identity<glm::quat>();
        bool known = false;
    };

    std::string m_headAniPath;
    std::vector<std::string> m_legTemplates;
    LegPlace m_legPlaces[2];
    std::vector<eng::MeshFilter*> m_legFilters[2];  // while the legs are objects
    float m_legSpeed = -1.0f;  // below 0: as the templates have it
    std::vector<std::string> m_limbsMeshPaths;
    std::string m_eyePath;
    std::string m_whirlEyeTemplate;
    bool m_resolved = false;
};
