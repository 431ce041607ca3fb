#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Board/MoveType.h"
#include "engine/anim/Routine.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class LineRenderer;
class Material;
class MeshFilter;
class MeshPartsRenderer;
class MeshRenderer;
class Transform;
}  // namespace eng
class ColorProxy;
class GeckoInfo;
class GeckoItemView;
class GeckoLimbsProxy;
class HoleProxy;
class PointView;

// One gecko on the board. Every body node owns a fixed polyline from its resting place through the resting
// places ahead of it to the head and on beyond it; one shared progress places every node on its own path,
// so the body follows the head exactly. A tap sends it forward: off the board when its way is clear, else
// up to the blocker, which it strikes, and back. With the hole booster armed it sinks into a hole instead.
class GeckoView {
public:
    static constexpr float lineLength = 100.0f;
    static constexpr float Speed = 30.0f;
    static constexpr float AddSpeedMul_Defalut = 1.005f;
    static constexpr float MoveHoleSpeed = 15.0f;
    static constexpr float MAX_SPEED = 36.0f;
    static constexpr float HOLE_LEG_SPEED = 9.0f;
    static constexpr float HOLE_SCALE_TIME = 0.3f;
    // Main levels below this one keep the base speed.
    static constexpr int SPEED_GROWTH_LEVEL = 4;

    GeckoView(eng::GameObject* go, GeckoInfo* info);
    ~GeckoView();
    GeckoView(const GeckoView&) = delete;
    GeckoView& operator=(const GeckoView&) = delete;

    eng::GameObject* go = nullptr;
    eng::Transform* Tran = nullptr;
    glm::vec3 dir{0.0f};
    GeckoItemView* headView = nullptr;
    ColorProxy* colorProxy = nullptr;
    eng::LineRenderer* lineRenderer = nullptr;       // null until first shown
    eng::LineRenderer* greenLineRenderer = nullptr;  // null until first shown
    GeckoLimbsProxy* limbsProxy = nullptr;
    MoveType moveType = MoveType::Forward;
    int Offest = 0;
    float AddSpeedMul = 1.0f;
    float MoveTime = 0.0f;
    float currentSpeed = Speed;
    std::vector<std::unique_ptr<GeckoItemView>> itemViews;
    // The resting body: the nodes' shared meshes drawn as one.
    eng::GameObject* combinedMeshGo = nullptr;
    eng::MeshPartsRenderer* combinedRenderer = nullptr;
    std::shared_ptr<eng::Material> bodyMaterial;
    int color = 0;
    float hitPercent = 0.0f;
    bool isHit = false;
    int bodyPointCount = 0;
    std::vector<glm::vec3> cachedPositions;
    float percent = 0.0f;
    float hitForce = 0.4f;
    float hitTime = 0.1f;
    float returnTime = 0.2f;
    float nodeForceRatio = 0.6f;
    eng::RoutineHandle holeRoutine;
    HoleProxy* holeProxy = nullptr;

    GeckoInfo& info() const { return *m_info; }
    bool isMoving() const { return m_isMoving; }
    const std::vector<PointView*>& pointViews() const { return m_pointViews; }

    void AddItemView(const glm::vec3& position);
    void AddPointView(PointView* point);
    void SetData(int _color, int offest, int _bodyPointCount);

    void Update(float dt);
    void OnClick();
    void OnHit(PointView* point, glm::vec3 hitDirection);
    void BackMove();
    void MoveToHole();

    bool CanTip() const;
    void SetGreenTip(bool isTip);
    bool IsGreenTipShown() const;
    void SetAssist(bool value);
    bool IsAssistShown() const;
    glm::vec3 GuideClickPos() const;

    void Revive();
    void ClearOutLine();
    void ClearData();

    // Body operations.
    void SetCorner();
    void CombineNodeMeshes(int _color);
    void SetNodeMeshesActive(bool active);
    void SetRedOutline(bool isActive);
    void SetLimbsProxy(int _color);

    // The merged resting body is what is drawn.
    bool IsCombinedShown() const;
    int CornerCount() const;
    // The head dot: the first dot, on the head cell.
    PointView* HeadPoint() const { return m_pointViews.empty() ? nullptr : m_pointViews.front(); }

private:
    void CreateNodeObject(const glm::vec3& position);
    void SetBody();
    // The assist line, or the hint's green one: made the first time it is shown.
    eng::LineRenderer* Line(bool hint);
    void ShowLine(bool hint, bool show);
    void MoveForward();
    void UpdateBodyPosition(float targetPercent);
    void OnHitOtherGecko();
    void OnReach();
    void LeaveBoard();
    void SetDotsInUse(bool inUse);
    void SetAssistLineLook(bool damaged);
    void ShowMovingBody();
    void PutBackToRest();
    // Node objects while the gecko needs them (moving, wobbling, outlined), none at rest.
    bool NeedsNodes() const;
    void AttachNodes();
    void RestNodes();
    void StartFeedback();
    void Wobble(GeckoItemView& node, const glm::vec3& push, float outTime, float backTime, bool struck);
    eng::Routine HoleEffect();

    GeckoInfo* m_info = nullptr;
    bool m_isMoving = false;
    std::vector<PointView*> m_pointViews;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
