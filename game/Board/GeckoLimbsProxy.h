#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Board/MoveType.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {
class Animator;
class GameObject;
class Material;
class MeshRenderer;
class Transform;
}  // namespace eng
class ColorProxy;
class GeckoItemView;

// The head, the legs and the eyes of a gecko: they sit on the body nodes and follow them, swing the legs
// while the gecko runs, blink now and then at rest and whirl the eyes after a strike.
// Template settings (paths below the gecko's root):
//   { "type": "GeckoLimbsProxy", "headAni": "PR_GeckoHead/GeckoHead1_top",
//     "legsAni": ["PR_ForeLeg", "PR_HindLeg"], "limbsMesh": ["PR_GeckoHead/GeckoHead1_top", ...],
//     "eyeGo": ".../Eyes", "whirlEyes": "GeckoWhirlEyes" (the template of the whirling eyes, made on first need
//     under the head) }
class GeckoLimbsProxy : public eng::Component {
    ENG_COMPONENT("GeckoLimbsProxy")
public:
    static constexpr const char* HEAD_CHILD = "PR_GeckoHead";
    static constexpr const char* FORE_LEG_CHILD = "PR_ForeLeg";
    static constexpr const char* HIND_LEG_CHILD = "PR_HindLeg";
    static constexpr const char* CULLING_PATH = "PR_GeckoHead/GeckoHead1_top";

    ColorProxy* colorProxy = nullptr;
    eng::Animator* headAni = nullptr;
    std::vector<eng::Animator*> legsAni;
    std::vector<eng::MeshRenderer*> limbsMesh;
    std::vector<GeckoItemView*> pointViews;
    std::vector<eng::GameObject*> redOutlineList;
    eng::Transform* headTran = nullptr;
    eng::Transform* foreLegTran = nullptr;
    eng::Transform* hindLegTran = nullptr;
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

    void HeadAni();
    void SetColor(int color);
    void SetData(const std::vector<GeckoItemView*>& _pointViews);
    void SetSpeed(float speed);
    void OnMove(bool isMove, MoveType moveType);
    void Move();
    // The legs ride on their nodes' objects while the gecko moves, and on the gecko itself at rest (when its
    // nodes have none).
    void FollowNodes(bool follow);
    void MoveToHole();
    void SetEye(bool isWhirl);
    void Flash();
    void ClearOutLine();
    void ClearData();

private:
    void Resolve();
    void AttachOutline(const char* templateName, eng::Transform* parent);

    std::string m_headAniPath;
    std::vector<std::string> m_legsAniPaths;
    std::vector<std::string> m_limbsMeshPaths;
    std::string m_eyePath;
    std::string m_whirlEyeTemplate;
    bool m_resolved = false;
};
