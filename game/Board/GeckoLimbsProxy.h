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
class AnimatorCullingByCamera;
class ColorProxy;
class GeckoItemView;

// The head, the legs and the eyes of a gecko: they sit on the body nodes and follow them, swing the legs
// while the gecko runs, blink now and then at rest and whirl the eyes after a strike. The legs are objects only
// while they ride on the nodes (the gecko moves, wobbles or shows its red outline); at rest they go back to the
// pool. Either way a renderer of the gecko per pair draws their shared meshes, so they keep their place in the
// draw order among the other geckos' legs. The head is the same: three renderers on PR_GeckoHead draw its top,
// eyes and lids, and its objects (with the blinking Animator) come from the pool only while it blinks, whirls its
// eyes or shows its red outline. The culling manager's choice of blinking heads goes through the gecko's own
// AnimatorCullingByCamera, which looks at the head's top.
// Template settings:
//   { "type": "GeckoLimbsProxy", "head": "GeckoHead" (the template of the head's top, its eyes and lids),
//     "headShadow": {"mesh": "Gecko/HeadShadow", "position": [0, -0.49, 0]} (below PR_GeckoHead),
//     "legs": ["GeckoForeLeg", "GeckoHindLeg"] (the templates of the fore and the hind pair, each with its
//     Animator), "whirlEyes": "GeckoWhirlEyes" (the template of the whirling eyes, made on first need under the
//     head) }
class GeckoLimbsProxy : public eng::Component {
    ENG_COMPONENT("GeckoLimbsProxy")
public:
    static constexpr const char* HEAD_CHILD = "PR_GeckoHead";
    static constexpr const char* LEG_PAIR_NAMES[2] = {"ForeLegs", "HindLegs"};
    // The head's drawn pieces: below the head template's root, in draw order.
    static constexpr const char* HEAD_PART_PATHS[3] = {"", "Eyes", "Lids"};
    static constexpr std::size_t HEAD_EYES = 1;
    static constexpr std::size_t HEAD_LIDS = 2;
    static constexpr const char* HEAD_REST_STATE = "Idle";  // the head animator's resting state

    ColorProxy* colorProxy = nullptr;
    eng::Animator* headAni = nullptr;  // while the head is objects
    std::vector<eng::Animator*> legsAni;  // while the legs are objects
    std::vector<GeckoItemView*> pointViews;
    std::vector<eng::GameObject*> redOutlineList;
    eng::Transform* headTran = nullptr;
    eng::Transform* foreLegTran = nullptr;  // null at rest
    eng::Transform* hindLegTran = nullptr;  // null at rest
    // What draws the fore and the hind pair: null until the gecko is first built.
    eng::MeshPartsRenderer* legPairs[2] = {nullptr, nullptr};
    // What draws the head's pieces, on PR_GeckoHead: the top and the eyes made with the gecko, the lids the first
    // time the head blinks.
    eng::MeshPartsRenderer* headParts[3] = {nullptr, nullptr, nullptr};
    eng::MeshPartsRenderer* headShadow = nullptr;
    eng::GameObject* headGo = nullptr;  // the head's objects: null at rest
    eng::GameObject* eyeGo = nullptr;   // while the head is objects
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
    bool HeadAttached() const { return headGo != nullptr; }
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
    void ApplyMaterial(const std::shared_ptr<eng::Material>& material);
    void MakeLegPairs();
    void MakeHeadParts();
    void MakeHeadPart(std::size_t i);
    // Takes the head's objects from the pool in its resting pose; false when they were already there.
    bool AttachHead();
    // Gives the head's objects back once nothing plays or hangs on them.
    void RestHead();
    bool HeadBusy() const;
    void DrawHead();
    void RecycleHead();
    // The culling manager's word on whether this head may blink.
    void OnHeadAllowed(bool allowed);
    void ApplyLidsScale();
    // The pairs' pieces where the leg objects are now.
    void DrawLegs();

    struct LegPlace {
        glm::vec3 position{0.0f};
        glm::quat rotation = glm::identity<glm::quat>();
        bool known = false;
    };

    std::string m_headTemplate;
    std::string m_shadowMesh;
    glm::vec3 m_shadowPosition{0.0f};
    std::vector<eng::MeshFilter*> m_headFilters;  // while the head is objects, one per piece (or null)
    AnimatorCullingByCamera* m_headCuller = nullptr;
    bool m_lidsHidden = false;  // the culling manager stopped this head: its lids are squashed to nothing
    std::vector<std::string> m_legTemplates;
    LegPlace m_legPlaces[2];
    std::vector<eng::MeshFilter*> m_legFilters[2];  // while the legs are objects
    float m_legSpeed = -1.0f;  // below 0: as the templates have it
    std::string m_whirlEyeTemplate;
    bool m_resolved = false;
};
