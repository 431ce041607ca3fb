/*
 * Runs one gecko from its building to its return to the pool: a chain of nodes, each with its own
 * path, all advanced by one shared fraction, percent. AddItemView has to supply the nodes before
 * SetData lays the paths and merges the resting body. OnClick then starts a run forward or into a
 * hole, Update advances it and OnReach ends it; a blocked run strikes and goes back the way it
 * came. A resting gecko is drawn as one merged body, a moving or struck one as separate nodes.
 * Delayed callbacks check m_alive, which ClearData renews.
 */
#include "Board/GeckoView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Board/ColorProxy.h"
#include "Board/GeckoInfo.h"
#include "Board/GeckoItemView.h"
#include "Board/GeckoLimbsProxy.h"
#include "Board/GeckoMgr.h"
#include "Board/GeckoPose.h"
#include "Board/HoleProxy.h"
#include "Board/PointView.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshPartsRenderer.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/LodGroup.h"
#include "engine/world/MeshRenderer.h"
#include "Frame/CoDelegator.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/SettingsMgr.h"
#include "Meta/SoundMgr.h"

namespace {

const glm::vec3 WORLD_UP(0.0f, 1.0f, 0.0f);
constexpr float REST_HEIGHT = 0.5f;
constexpr float NODE_SPACING = 0.5f;
constexpr float HIT_TOLERANCE = 0.01f;
constexpr float MIN_TURN_SQ = 0.001f;
constexpr float NEIGHBOUR_TIME_RATIO = 1.1f;
constexpr const char* COMBINED_NAME = "CombinedGeckoMesh";
constexpr const char* ASSIST_LINE = "GeckoAssistLine";
constexpr const char* HINT_LINE = "GeckoHintLine";

// Two floats equal within the engine's notion of "approximately".
bool Approximately(float a, float b)
{
    // At 5 the limit is 0.000005; at 0 it is FLT_MIN * 8, so a comparison with cell 0 is in effect
    // exact.
    return std::abs(b - a) < std::max(0.000001f * std::max(std::abs(a), std::abs(b)), FLT_MIN * 8.0f);
}


}  // namespace

GeckoView::GeckoView(eng::GameObject* _go, GeckoInfo* _info) : go(_go), m_info(_info)
{
    if (go) {
        Tran = &go->transform();
        colorProxy = go->GetComponent<ColorProxy>();
        limbsProxy = go->GetComponent<GeckoLimbsProxy>();
    }
    hitForce = 0.4f;
    hitTime = 0.1f;
    returnTime = 0.2f;
    nodeForceRatio = 0.6f;
}

// Callbacks test whether their weak pointer to m_alive has expired, not the bool it holds;
// destruction drops the owner, so a late tween or routine stops before it touches this object.
GeckoView::~GeckoView() { *m_alive = false; }

// Cells at x = 0, 1, 2 give nodes at 0, 0.5, 1, 1.5, 2, so n cells become 2n - 1 nodes. The cells
// must come head first, since SetData takes the first node as the head.
void GeckoView::AddItemView(const glm::vec3& position)
{
    if (!itemViews.empty()) {
        CreateNodeObject((itemViews.back()->position() + position) * 0.5f);
    }
    CreateNodeObject(position);
}

void GeckoView::CreateNodeObject(const glm::vec3& position)
{
    eng::GameObject* node = ObjectPool::Instance().Get("Gecko", "GeckoBodyPoint", Tran, true);
    if (!node) {
        spdlog::error("GeckoView: no body node could be made; the gecko is drawn without it");
        return;
    }
    node->transform().SetPosition(position);
    itemViews.push_back(std::make_unique<GeckoItemView>(node));
}

void GeckoView::AddPointView(PointView* point) { m_pointViews.push_back(point); }

// The steps build on one another: SetCorner marks the bends before SetBody gives their parts a
// material, SetBody works out the MoveTime that SetLimbsProxy needs, and CombineNodeMeshes reads
// the meshes and poses SetBody has left. RestNodes comes last, as the nodes may be detached only
// once all of this has been read. A gecko recorded as escaped is torn down at once instead.
void GeckoView::SetData(int _color, int offest, int _bodyPointCount)
{
    if (m_info->Escape()) {
        ClearData();
        return;
    }
    color = _color;
    bodyPointCount = _bodyPointCount;
    // A factor of 1 makes the growth term in Update zero, so on levels below SPEED_GROWTH_LEVEL a
    // gecko keeps its starting speed.
    AddSpeedMul = LevelMgr::Instance().CurrentLevel() < SPEED_GROWTH_LEVEL ? 1.0f : AddSpeedMul_Defalut;
    moveType = MoveType::Forward;
    Offest = offest;
    if (itemViews.empty()) {
        spdlog::error("GeckoView: gecko {} has no body", m_info->Index());
        return;
    }
    headView = itemViews.front().get();
    headView->go->SetActive(false);
    SetCorner();
    SetBody();
    ShowLine(true, false);
    ShowLine(false, false);
    SetLimbsProxy(color);
    CombineNodeMeshes(color);
    // UpdateBodyPosition writes into this by node index, so it must be as long as itemViews.
    cachedPositions.assign(itemViews.size(), glm::vec3(0.0f));
    RestNodes();
}

bool GeckoView::NeedsNodes() const
{
    return m_isMoving || isHit || holeProxy ||
           std::any_of(itemViews.begin(), itemViews.end(), [](const auto& node) { return node->redOutlineProxy; });
}

void GeckoView::AttachNodes()
{
    if (itemViews.empty() || itemViews.back()->attached()) {
        return;
    }
    // The head node is never shown: the head model stands in for it.
    for (std::size_t k = 0; k < itemViews.size(); ++k) {
        itemViews[k]->Attach(Tran, bodyMaterial, k > 0);
    }
    if (limbsProxy) {
        limbsProxy->FollowNodes(true);
    }
}

// May be called at any moment: it does nothing while a run, a wobble, a hole or a red outline
// still needs the nodes, or when they are detached already. The limbs stop following the nodes
// before these are taken away.
void GeckoView::RestNodes()
{
    if (NeedsNodes() || itemViews.empty() || !itemViews.back()->attached()) {
        return;
    }
    if (limbsProxy) {
        limbsProxy->FollowNodes(false);
    }
    for (const auto& node : itemViews) {
        node->Detach();
    }
}

void GeckoView::SetBody()
{
    const int n = static_cast<int>(itemViews.size());
    if (n >= 2) {
        glm::vec3 facing = itemViews[0]->position() - itemViews[1]->position();
        // Height is dropped so the way out runs level; a single node has no facing, and dir is
        // then zero.
        facing.y = 0.0f;
        dir = GeckoPose::SafeNormalize(facing);
    } else {
        dir = glm::vec3(0.0f);
    }
    const glm::vec3 head = itemViews[0]->position();
    // Node k crawls through the places of all nodes ahead of it, then straight out along dir. Its
    // 0.5k units to the head plus 0.5(n - k + Offest) beyond give every body node the same length,
    // so one shared percent moves them equally far. With n = 3 and Offest = 10, nodes 1 and 2 both
    // travel 6.5 units; the head's own path, counted with n - 1, is 6.
    for (int k = n - 1; k >= 0; --k) {
        std::vector<glm::vec3> path;
        path.reserve(static_cast<std::size_t>(k) + 2);
        for (int j = k; j >= 0; --j) {
            path.push_back(itemViews[static_cast<std::size_t>(j)]->position());
        }
        if (k >= 1) {
            path.push_back(head + dir * (NODE_SPACING * static_cast<float>(n - k + Offest)));
        } else {
            glm::vec3 end = head + dir * (NODE_SPACING * static_cast<float>(n - 1 + Offest));
            end.y = REST_HEIGHT;
            path.push_back(end);
        }
        itemViews[static_cast<std::size_t>(k)]->SetData(std::move(path));
    }
    // Head to tail, because each node is handed the meshIndex its predecessor has just got.
    for (int k = 0; k < n; ++k) {
        const int previous = k == 0 ? -1 : itemViews[static_cast<std::size_t>(k - 1)]->meshIndex;
        itemViews[static_cast<std::size_t>(k)]->SetMesh(k == n - 1, previous);
    }
    bodyMaterial = nullptr;
    // A negative color turns into a huge index in the cast, so this one test rejects both ends of
    // the range and leaves the material null.
    if (colorProxy && static_cast<std::size_t>(color) < colorProxy->colorBodyMaterials.size()) {
        bodyMaterial = colorProxy->colorBodyMaterials[static_cast<std::size_t>(color)];
    }
    for (int k = 1; k < n; ++k) {
        GeckoItemView& node = *itemViews[static_cast<std::size_t>(k)];
        // Points from the node ahead to this one, so a node's +z looks towards the tail;
        // UpdateBodyPosition and PutBackToRest keep the same direction.
        const glm::vec3 along = node.position() - itemViews[static_cast<std::size_t>(k - 1)]->position();
        node.SetRotation(GeckoPose::LookRotation(along, WORLD_UP));
        node.SetMaterial(bodyMaterial);
        if (node.cornerGo) {
            if (auto* corner = node.cornerGo->GetComponent<eng::MeshRenderer>()) {
                corner->SetSharedMaterial(bodyMaterial);
            }
        }
    }
    MoveTime = headView->CalculateTotalLength() / Speed;
    currentSpeed = Speed;
}

eng::LineRenderer* GeckoView::Line(bool hint)
{
    eng::LineRenderer*& line = hint ? greenLineRenderer : lineRenderer;
    if (line || !headView) {
        return line;
    }
    // Made on first showing: most geckos of a board never show either.
    eng::GameObject* object = ObjectPool::Instance().Get("Gecko", hint ? HINT_LINE : ASSIST_LINE, Tran, true);
    line = object ? object->GetComponent<eng::LineRenderer>() : nullptr;
    if (!line) {
        spdlog::error("GeckoView: gecko {} has no {} to show", m_info->Index(), hint ? HINT_LINE : ASSIST_LINE);
        return nullptr;
    }
    const glm::vec3 from = headView->position();
    const glm::vec3 points[2] = {from, from + dir * lineLength};
    line->SetPositions(points);
    if (!hint) {
        SetAssistLineLook(m_info->DoDamage());
    }
    return line;
}

void GeckoView::ShowLine(bool hint, bool show)
{
    if (eng::LineRenderer* line = show ? Line(hint) : (hint ? greenLineRenderer : lineRenderer)) {
        line->gameObject().SetActive(show);
    }
}

void GeckoView::SetLimbsProxy(int _color)
{
    const bool damaged = m_info->DoDamage();
    if (limbsProxy) {
        std::vector<GeckoItemView*> nodes;
        nodes.reserve(itemViews.size());
        for (const auto& node : itemViews) {
            nodes.push_back(node.get());
        }
        limbsProxy->SetColor(_color);
        limbsProxy->SetData(nodes);
        // MoveTime is the head's path length divided by Speed, so this comes out as 0.6 * Speed; a
        // gecko without a path gets 0.
        limbsProxy->SetSpeed(MoveTime > 0.0f ? headView->CalculateTotalLength() * 0.6f / MoveTime : 0.0f);
        limbsProxy->SetEye(damaged);
    }
    SetRedOutline(damaged);
    SetAssistLineLook(damaged);
}

void GeckoView::SetAssistLineLook(bool damaged)
{
    if (!lineRenderer) {
        return;
    }
    if (colorProxy) {
        lineRenderer->SetSharedMaterial(damaged ? colorProxy->redLineMat : colorProxy->lineMat);
    }
    lineRenderer->sortingOrder = damaged ? 1 : 0;
}

void GeckoView::SetCorner()
{
    const std::size_t n = itemViews.size();
    if (n < 3) {
        return;
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        glm::vec3 a = itemViews[i]->position() - itemViews[i - 1]->position();
        glm::vec3 b = itemViews[i + 1]->position() - itemViews[i]->position();
        if (glm::dot(a, a) < MIN_TURN_SQ || glm::dot(b, b) < MIN_TURN_SQ) {
            continue;
        }
        a = glm::normalize(a);
        b = glm::normalize(b);
        const glm::vec3 c = glm::cross(a, b);
        // Going along +x and then +z, the cross product has squared length 1 and marks a corner; a
        // straight stretch gives 0.
        if (glm::dot(c, c) > MIN_TURN_SQ) {
            itemViews[i]->SetCorner();
        }
    }
}

int GeckoView::CornerCount() const
{
    return static_cast<int>(std::count_if(itemViews.begin(), itemViews.end(),
                                          [](const auto& node) { return node->hasCorner(); }));
}

void GeckoView::CombineNodeMeshes(int _color)
{
    combinedMeshGo = eng::GameObject::Create(COMBINED_NAME, Tran);
    combinedMeshGo->transform().SetLocalPosition(glm::vec3(0.0f));
    combinedMeshGo->transform().SetLocalRotation(glm::identity<glm::quat>());
    bodyMaterial = nullptr;
    if (colorProxy && static_cast<std::size_t>(_color) < colorProxy->colorBodyMaterials.size()) {
        bodyMaterial = colorProxy->colorBodyMaterials[static_cast<std::size_t>(_color)];
    }
    // The nodes' own shared meshes, placed where they rest: no merged copy per gecko.
    const glm::mat4 toBody = glm::inverse(combinedMeshGo->transform().localToWorldMatrix());
    // Takes a mesh from its node's world pose into the merged body's space. The placement is fixed
    // here, so the merged body is right only while the nodes lie at rest.
    auto part = [&toBody](const std::shared_ptr<const eng::Mesh>& mesh, const eng::Transform& at) {
        return eng::Renderable::Part{mesh, toBody * at.localToWorldMatrix()};
    };
    // Layers in the body's own colour (the rims) go first into the body itself, under every segment, so the
    // outline stays one smooth line; the others (the shadows) each become a renderer of their own.
    std::vector<eng::Renderable::Part> body;
    const std::size_t layerCount = itemViews.size() > 1 ? itemViews[1]->layers().size() : 0;
    body.reserve(itemViews.size() * (layerCount + 1) + static_cast<std::size_t>(CornerCount()));
    for (std::size_t l = 0; l < layerCount; ++l) {
        std::vector<eng::Renderable::Part> parts;
        parts.reserve(itemViews.size());
        const GeckoItemView::Layer* model = nullptr;
        // With 5 nodes k runs 4, 3, 2, 1; the head is left out, and an empty list ends the loop at
        // once. model ends up as the layer of the node nearest the head that has one.
        for (std::size_t k = itemViews.size(); k-- > 1;) {
            const auto& layers = itemViews[k]->layers();
            if (l < layers.size() && layers[l].filter->sharedMesh()) {
                model = &layers[l];
                parts.push_back(part(layers[l].filter->sharedMesh(), *layers[l].tran));
            }
        }
        if (!model) {
            continue;
        }
        if (model->tinted) {
            body.insert(body.end(), parts.begin(), parts.end());
            continue;
        }
        eng::GameObject* layerGo =
            eng::GameObject::Create(model->tran->gameObject().name(), &combinedMeshGo->transform());
        auto* layerRenderer = layerGo->AddComponent<eng::MeshPartsRenderer>();
        layerRenderer->SetParts(std::move(parts));
        layerRenderer->sortingOrder = model->renderer->sortingOrder;
        if (auto* details = go->GetComponent<eng::LodGroup>()) {
            details->Add(*layerRenderer);
        }
    }
    // Tail first, so every segment lies over the one behind it, as when the gecko runs.
    for (std::size_t k = itemViews.size(); k-- > 1;) {
        const GeckoItemView& node = *itemViews[k];
        if (eng::MeshFilter* corner = node.CornerMeshFilter(); corner && corner->sharedMesh()) {
            body.push_back(part(corner->sharedMesh(), corner->transform()));
        }
        if (node.meshFilter && node.meshFilter->sharedMesh()) {
            body.push_back(part(node.meshFilter->sharedMesh(), *node.Tran));
        }
    }
    combinedRenderer = combinedMeshGo->AddComponent<eng::MeshPartsRenderer>();
    combinedRenderer->SetParts(std::move(body));
    combinedRenderer->SetSharedMaterial(bodyMaterial);
    combinedRenderer->receiveShadows = true;
    SetNodeMeshesActive(false);
}

void GeckoView::SetNodeMeshesActive(bool active)
{
    // Tail first, so the head side is drawn over the tail side.
    for (std::size_t k = itemViews.size(); k-- > 1;) {
        itemViews[k]->SetMeshActive(active);
    }
}

bool GeckoView::IsCombinedShown() const { return combinedMeshGo && combinedMeshGo->activeSelf(); }

// Has to run before a node is moved: the merged body cannot bend, so the nodes are attached and
// shown in its place. MoveForward, MoveToHole and OnHit all call it for that reason.
void GeckoView::ShowMovingBody()
{
    AttachNodes();
    if (combinedMeshGo) {
        combinedMeshGo->SetActive(false);
    }
    SetNodeMeshesActive(true);
}

void GeckoView::SetRedOutline(bool isActive)
{
    if (isActive) {
        AttachNodes();
    }
    // The head node is never shown (the head model stands in for it), nor would its outline be.
    for (std::size_t k = 1; k < itemViews.size(); ++k) {
        itemViews[k]->SetRedOutline(isActive);
    }
}

void GeckoView::Update(float dt)
{
    if (!m_isMoving || !headView) {
        return;
    }
    const float length = headView->CalculateTotalLength();
    // The share of the path covered in this frame: at speed 12 on a path of 6 units, 0.05 s gives
    // 0.1. A path of no length is finished in one step.
    const float step = length > 0.0f ? dt * currentSpeed / length : 1.0f;
    switch (moveType) {
    case MoveType::Forward:
        percent += step;
        // Acceleration applies from the next frame, since step was worked out with the old speed.
        // On the way back currentSpeed is left alone, so a gecko returns as fast as it struck.
        currentSpeed = std::min(currentSpeed + dt * (AddSpeedMul - 1.0f) * Speed, MAX_SPEED);
        UpdateBodyPosition(percent);
        // 0 means that nothing is in the way. The strike is tested before the end of the path, so
        // a long frame that passes both still counts as a strike.
        if (hitPercent != 0.0f && percent >= hitPercent) {
            OnHitOtherGecko();
        } else if (percent >= 1.0f) {
            OnReach();
        }
        break;
    case MoveType::Backward:
        percent -= step;
        UpdateBodyPosition(percent);
        if (percent <= 0.0f) {
            OnReach();
        }
        break;
    case MoveType::MoveHole:
        percent += step;
        currentSpeed = std::min(currentSpeed + dt * (AddSpeedMul - 1.0f) * Speed, MAX_SPEED);
        UpdateBodyPosition(percent);
        if (percent >= 1.0f) {
            OnReach();
        }
        break;
    }
    if (limbsProxy) {
        limbsProxy->Move();
    }
}

// Besides a run or a wobble in progress, the recorded escape blocks the tap: while a hole is
// opening m_isMoving is still false, and Escape is what keeps a second tap out.
void GeckoView::OnClick()
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    // A gecko built without its body (a missing template) cannot move.
    if (!headView || m_isMoving || isHit || m_info->Escape() || mgr.isFail()) {
        return;
    }
    if (mgr.isCanUseHole()) {
        MoveToHole();
    } else {
        MoveForward();
    }
}

void GeckoView::MoveForward()
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    ShowMovingBody();
    for (const auto& node : itemViews) {
        node->SetOldMesh();
    }
    // A clear way takes the gecko off the board before it has moved at all, so its cells are free
    // for others while it runs. Otherwise the blocked cell, raised to the head's height, is turned
    // into the share of the path at which Update lets it strike.
    if (mgr.IsPathClear(*this)) {
        LeaveBoard();
    } else if (PointView* r = mgr.GetResistPoint(*this)) {
        const glm::vec3 head = headView->position();
        hitPercent = headView->GetPercentageByPosition(
            glm::vec3(static_cast<float>(r->pos.x), head.y, static_cast<float>(r->pos.y)), HIT_TOLERANCE);
    }
    SetGreenTip(false);
    if (limbsProxy) {
        limbsProxy->SetEye(false);
    }
    SetRedOutline(false);
    m_isMoving = true;
    if (limbsProxy) {
        limbsProxy->OnMove(true, moveType);
    }
    Send::SendMsg(SendType::SetShowAssist, {false});
    Send::SendMsg(SendType::FinishGuide);
    StartFeedback();
}

void GeckoView::StartFeedback()
{
    SoundMgr::Instance().PlaySound("Move2");
    GeckoMgr::Instance().NotifyAssistToggleOff();
    SettingsMgr::Instance().PlayVibrate();
}

void GeckoView::LeaveBoard()
{
    // The dots are released before RemoveGecko goes out, so its listeners find the cells already
    // free.
    SetDotsInUse(false);
    hitPercent = 0.0f;
    // The escape, the level's continue flag and, for the last gecko, the win are one commit.
    const eng::Prefs::Transaction step;
    m_info->SetEscape(true);
    Send::SendMsg(SendType::RemoveGecko, {this});
}

void GeckoView::SetDotsInUse(bool inUse)
{
    for (PointView* point : m_pointViews) {
        point->SetUse(inUse);
    }
}

void GeckoView::UpdateBodyPosition(float targetPercent)
{
    const float t = std::clamp(targetPercent, 0.0f, 1.0f);
    const std::size_t n = itemViews.size();
    // Two passes, since a node's turn needs the new place of the node ahead of it as well as its
    // own.
    for (std::size_t i = 0; i < n; ++i) {
        cachedPositions[i] = itemViews[i]->GetPositionByPercentage(t);
    }
    // Each node told of its move once: position and turn together.
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 v = i > 0 ? cachedPositions[i] - cachedPositions[i - 1] : glm::vec3(0.0f);
        if (i > 0 && glm::dot(v, v) > MIN_TURN_SQ) {
            // Below rest height the gecko is sinking into a hole and v is close to vertical;
            // WORLD_UP would then be parallel to it, so the old facing serves as the up hint.
            const glm::vec3 up = cachedPositions[i].y < REST_HEIGHT ? dir : WORLD_UP;
            itemViews[i]->SetPose(cachedPositions[i], GeckoPose::NodeRotation(v, up));
        } else {
            itemViews[i]->SetPosition(cachedPositions[i]);
        }
    }
}

void GeckoView::OnHitOtherGecko()
{
    PointView* r = GeckoMgr::Instance().GetResistPoint(*this);
    if (!r) {
        // The blocker left while this one was on its way: no strike, it leaves too.
        LeaveBoard();
        return;
    }
    const glm::vec3 head = headView->position();
    // The flattened unit vector from the struck cell's centre to the head, handed to the dot as
    // the hit direction; zero if the two coincide.
    const glm::vec3 h = GeckoPose::SafeNormalize(
        glm::vec3(head.x - static_cast<float>(r->pos.x), 0.0f, head.z - static_cast<float>(r->pos.y)));
    r->OnHit(h);
    BackMove();
    SoundMgr::Instance().PlaySound("Mistake");
}

// percent is not touched, so Update counts it down from the point of the strike and the nodes
// retrace the same paths to 0, where OnReach puts them back at rest. m_isMoving stays true
// throughout.
void GeckoView::BackMove()
{
    moveType = MoveType::Backward;
    if (limbsProxy) {
        limbsProxy->OnMove(true, MoveType::Backward);
        limbsProxy->SetEye(true);
    }
    SetAssistLineLook(true);
    SetRedOutline(true);
    // The strike and the heart it costs are one commit.
    const eng::Prefs::Transaction step;
    m_info->SetDoDamage(true);
    GeckoMgr::Instance().AddDodamageGecko(*this);
}

void GeckoView::OnHit(PointView* point, glm::vec3 hitDirection)
{
    SettingsMgr::Instance().PlayVibrateWaring();
    isHit = true;
    const glm::vec3 direction = GeckoPose::SafeNormalize(hitDirection);
    if (!point) {
        return;
    }
    const float cx = static_cast<float>(point->pos.x);
    const float cz = static_cast<float>(point->pos.y);
    std::size_t struck = itemViews.size();
    for (std::size_t i = 0; i < itemViews.size(); ++i) {
        const glm::vec3 p = itemViews[i]->position();
        // Only nodes on whole cells can match; those half way between two cells lie 0.5 off.
        // struck keeps the value itemViews.size() when no node stands on the cell.
        if (Approximately(p.x, cx) && Approximately(p.z, cz)) {
            struck = i;
            break;
        }
    }
    if (struck == itemViews.size()) {
        return;  // it is itself on the move; isHit holds until its return
    }
    ShowMovingBody();
    const glm::vec3 push = direction * hitForce;
    Wobble(*itemViews[struck], push, hitTime, returnTime, true);
    // With the constructor's values the struck node is pushed 0.4 units out in 0.1 s and back in
    // 0.2 s, its neighbours 0.24 units in 0.11 s and back in 0.22 s. At either end of the body
    // there is just one neighbour.
    const glm::vec3 neighbourPush = push * nodeForceRatio;
    if (struck >= 1) {
        Wobble(*itemViews[struck - 1], neighbourPush, hitTime * NEIGHBOUR_TIME_RATIO,
               returnTime * NEIGHBOUR_TIME_RATIO, false);
    }
    if (struck + 1 < itemViews.size()) {
        Wobble(*itemViews[struck + 1], neighbourPush, hitTime * NEIGHBOUR_TIME_RATIO,
               returnTime * NEIGHBOUR_TIME_RATIO, false);
    }
}

void GeckoView::Wobble(GeckoItemView& node, const glm::vec3& push, float outTime, float backTime, bool struck)
{
    if (!node.Tran) {
        return;
    }
    eng::Transform& t = *node.Tran;
    // A wobble still under way is dropped, and the new one is measured from the node's start
    // position, not its current one, so repeated hits cannot shift the body.
    eng::Tweens::Kill(t);
    const glm::vec3 rest = node.StartPos();
    const std::weak_ptr<bool> alive = m_alive;
    auto follow = [this, alive] {
        if (!alive.expired() && limbsProxy) {
            limbsProxy->Move();
        }
    };
    eng::Tweens::Move(t, rest + push, outTime)
        .SetEase(eng::Ease::Linear)
        .OnUpdate(follow)
        .OnComplete([this, alive, &t, rest, backTime, struck, follow] {
            if (alive.expired()) {
                return;
            }
            eng::Tweens::Move(t, rest, backTime)
                .SetEase(eng::Ease::Linear)
                .OnUpdate(follow)
                .OnComplete([this, alive, struck] {
                    if (alive.expired() || !struck) {
                        return;
                    }
                    // Has to be cleared before RestNodes, which keeps the nodes attached as long
                    // as isHit is set.
                    isHit = false;
                    // Still at rest after the wobble: the merged body is drawn again.
                    if (!m_isMoving && combinedMeshGo && go && go->activeSelf()) {
                        SetNodeMeshesActive(false);
                        combinedMeshGo->SetActive(true);
                        RestNodes();
                    }
                });
        });
}

void GeckoView::OnReach()
{
    // Cleared first, since PutBackToRest ends in RestNodes, which leaves the nodes attached during
    // a move. OnMove gets moveType before PutBackToRest sets it back to Forward.
    m_isMoving = false;
    if (limbsProxy) {
        limbsProxy->OnMove(false, moveType);
    }
    switch (moveType) {
    case MoveType::MoveHole:
        go->SetActive(false);
        if (holeProxy) {
            const std::weak_ptr<bool> alive = m_alive;
            eng::Tweens::Scale(holeProxy->transform(), 0.0f, HOLE_SCALE_TIME)
                .SetEase(eng::Ease::Linear)
                .OnComplete([this, alive] {
                    if (alive.expired()) {
                        return;
                    }
                    // The dot under the head was hidden by MoveToHole and comes back once the hole
                    // has closed; only then is the gecko reported gone.
                    if (PointView* head = HeadPoint()) {
                        head->gameObject().SetActive(true);
                    }
                    Send::SendMsg(SendType::RemoveGecko, {this});
                });
        } else {
            Send::SendMsg(SendType::RemoveGecko, {this});
        }
        break;
    case MoveType::Backward:
        PutBackToRest();
        break;
    case MoveType::Forward:
        go->SetActive(false);
        break;
    }
    if (limbsProxy) {
        limbsProxy->Move();
    }
}

void GeckoView::PutBackToRest()
{
    percent = 0.0f;
    moveType = MoveType::Forward;
    for (std::size_t k = 0; k < itemViews.size(); ++k) {
        itemViews[k]->SetPosition(itemViews[k]->StartPos());
    }
    // A second loop, because each rotation needs the node ahead to be back at its start position.
    for (std::size_t k = 1; k < itemViews.size(); ++k) {
        itemViews[k]->SetRotation(
            GeckoPose::LookRotation(itemViews[k]->position() - itemViews[k - 1]->position(), WORLD_UP));
    }
    SetDotsInUse(true);
    SetNodeMeshesActive(false);
    if (combinedMeshGo) {
        combinedMeshGo->SetActive(true);
    }
    isHit = false;
    currentSpeed = Speed;
    hitPercent = 0.0f;
    RestNodes();
}

void GeckoView::MoveToHole()
{
    GeckoMgr& mgr = GeckoMgr::Instance();
    // This gecko stays in the list until RemoveGecko is sent, so a size of 1 means it is the last.
    if (mgr.reresidueGeckoViews().size() <= 1) {
        mgr.NotifyCloseBattleWindow();
    }
    moveType = MoveType::MoveHole;
    const glm::vec3 head = headView->position();
    for (std::size_t k = 0; k < itemViews.size(); ++k) {
        // Node k has 0.5k units to crawl to the head's place and bodyPointCount - 0.5k to sink
        // below it, the same total for all, so the spacing is kept. With bodyPointCount = 3 the
        // head ends 3 units down and node 4 ends 1 unit down.
        itemViews[k]->ChangeDestination(head -
                                        (static_cast<float>(bodyPointCount) - 0.5f * static_cast<float>(k)) * WORLD_UP);
    }
    {
        // The level is resumable from this escape on, though the gecko reports itself gone only once the hole
        // has closed.
        const eng::Prefs::Transaction step;
        m_info->SetEscape(true);
        if (LevelInfo* record = mgr.currentLevelInfo()) {
            record->SetContiune(true);
        }
    }
    currentSpeed = MoveHoleSpeed;
    if (limbsProxy) {
        limbsProxy->SetSpeed(HOLE_LEG_SPEED);
    }
    ShowMovingBody();
    for (const auto& node : itemViews) {
        node->SetOldMesh();
    }
    SetDotsInUse(false);
    if (PointView* headPoint = HeadPoint()) {
        headPoint->gameObject().SetActive(false);
    }
    SetGreenTip(false);
    if (limbsProxy) {
        limbsProxy->SetEye(false);
    }
    SetRedOutline(false);
    if (eng::GameObject* hole = ObjectPool::Instance().Get("Other", "Hole", true)) {
        holeProxy = hole->GetComponent<HoleProxy>();
        if (holeProxy) {
            holeProxy->SetData(color);
        }
        hole->transform().SetPosition(head);
        hole->transform().SetLocalScale(glm::vec3(0.0f));
        const std::weak_ptr<bool> alive = m_alive;
        // The descent waits until the hole is fully open. Until then m_isMoving is false, and it
        // is holeProxy that keeps RestNodes from detaching the nodes.
        eng::Tweens::Scale(hole->transform(), 1.0f, HOLE_SCALE_TIME)
            .SetEase(eng::Ease::Linear)
            .OnComplete([this, alive] {
                if (alive.expired()) {
                    return;
                }
                m_isMoving = true;
                if (limbsProxy) {
                    limbsProxy->MoveToHole();
                    limbsProxy->OnMove(true, MoveType::MoveHole);
                }
                holeRoutine = CoDelegator::StartCoroutine(HoleEffect(), "GeckoHoleEffect");
            });
    } else {
        spdlog::error("GeckoView: no hole could be made; gecko {} sinks without one", m_info->Index());
        // With holeProxy null, OnReach sends RemoveGecko as soon as the body is down.
        m_isMoving = true;
    }
    StartFeedback();
    Send::SendMsg(SendType::SetShowAssist, {false});
    Send::SendMsg(SendType::UseHole, {false});
}

eng::Routine GeckoView::HoleEffect()
{
    const std::weak_ptr<bool> alive = m_alive;
    const glm::vec3 at = headView->position();
    const std::string effect = fmt::format("holeEatFX_{}", color + 1);
    const std::size_t count = itemViews.size();
    for (std::size_t i = 0; i < count; ++i) {
        Send::SendMsg(SendType::FxPlay, {effect, at});
        // The time one node spacing takes at the current speed, so an effect plays as each node
        // arrives at the hole. currentSpeed is read afresh in each turn, so the waits grow shorter
        // if the gecko speeds up; at speed 5 a wait is 0.1 s.
        co_await eng::WaitSeconds{0.5f / currentSpeed};
        if (alive.expired()) {
            co_return;
        }
    }
    holeRoutine = {};
}

bool GeckoView::CanTip() const
{
    if (IsGreenTipShown() || m_isMoving) {
        return false;
    }
    return GeckoMgr::Instance().IsPathClear(*this);
}

void GeckoView::SetGreenTip(bool isTip)
{
    ShowLine(true, isTip);
    if (isTip && headView) {
        Send::SendMsg(SendType::CameraMove, {headView->position()});
    }
}

bool GeckoView::IsGreenTipShown() const { return greenLineRenderer && greenLineRenderer->gameObject().activeSelf(); }

void GeckoView::SetAssist(bool value) { ShowLine(false, value && !m_isMoving); }

bool GeckoView::IsAssistShown() const { return lineRenderer && lineRenderer->gameObject().activeSelf(); }

glm::vec3 GeckoView::GuideClickPos() const
{
    if (itemViews.empty()) {
        return glm::vec3(0.0f);
    }
    glm::vec3 sum(0.0f);
    for (const auto& node : itemViews) {
        sum += node->position();
    }
    // The mean of all nodes: 0, 0.5 and 1 along x give 0.5. A bent body can have this point beside
    // it.
    return sum / static_cast<float>(itemViews.size());
}

// A gecko that has already escaped is left to finish its run; its cells are free and the record
// says it is gone.
void GeckoView::Revive()
{
    // A gecko still on the board is not left frozen half way: it is put back where it lies.
    if (m_isMoving && !m_info->Escape()) {
        if (limbsProxy) {
            limbsProxy->OnMove(false, moveType);
        }
        m_isMoving = false;
        PutBackToRest();
    }
    if (!m_info->Escape()) {
        m_isMoving = false;
    }
    ClearOutLine();
}

void GeckoView::ClearOutLine()
{
    for (const auto& node : itemViews) {
        node->ClearOutLine();
    }
    if (limbsProxy) {
        limbsProxy->ClearOutLine();
    }
    RestNodes();
}

void GeckoView::ClearData()
{
    *m_alive = false;
    // Replacing the flag makes every weak pointer taken before expire, so callbacks of tweens and
    // routines already under way return without touching the nodes given back below.
    m_alive = std::make_shared<bool>(true);
    if (limbsProxy) {
        limbsProxy->ClearData();
    }
    if (combinedMeshGo) {
        combinedMeshGo->SetActive(false);
        eng::GameObject::Destroy(combinedMeshGo);
        combinedMeshGo = nullptr;
        combinedRenderer = nullptr;
    }
    if (holeProxy) {
        // The opening or closing scale must stop before the hole goes back, or it would go on
        // resizing a pooled object.
        eng::Tweens::Kill(holeProxy->transform());
        holeProxy->ClearData();
        holeProxy = nullptr;
    }
    if (holeRoutine) {
        CoDelegator::StopCoroutine(holeRoutine);
        holeRoutine = {};
    }
    m_isMoving = false;
    if (go) {
        // OnReach may have hidden the object, and it should not enter the pool in that state.
        go->SetActive(true);
    }
    for (const auto& node : itemViews) {
        node->ClearData();
    }
    itemViews.clear();
    // It pointed into itemViews. With it null, Update and OnClick return at once, so a cleared
    // gecko can still be called.
    headView = nullptr;
    for (eng::LineRenderer** line : {&lineRenderer, &greenLineRenderer}) {
        if (*line) {
            (*line)->gameObject().SetActive(false);
            (*line)->transform().SetParent(ObjectPool::Instance().PoolTrans());
            ObjectPool::Instance().Recycle(&(*line)->gameObject());
            *line = nullptr;
        }
    }
    if (go) {
        ObjectPool::Instance().Recycle(go);
        go = nullptr;
    }
}
