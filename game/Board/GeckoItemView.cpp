/*
 * Keeps a body node's pose, path and mesh choice in plain fields, so the node can exist without a
 * scene object. Attach borrows an object from the pool, Bind caches its components, and the stored
 * state is then put on it; Detach stores the pose and gives the object back. Setters that find no
 * object only record what they are told. The path goes with a table of running lengths, which
 * turns a fraction of the way into a position and back.
 */
#include "Board/GeckoItemView.h"

#include <algorithm>
#include <random>

#include <spdlog/spdlog.h>

#include "Board/GeckoRedOutlineProxy.h"
#include "Board/MeshProxy.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshRenderer.h"

namespace {

const glm::vec3 CORNER_OFFSET(0.0f, 0.0f, 0.3f);

}  // namespace

GeckoItemView::GeckoItemView(eng::GameObject* _go) { Bind(_go); }

// Looks the components up once for the later setters; null drops them all. The corner and outline
// are not handled here, so Detach returns them before it binds null.
void GeckoItemView::Bind(eng::GameObject* object)
{
    go = object;
    Tran = go ? &go->transform() : nullptr;
    meshRenderer = nullptr;
    meshProxy = nullptr;
    meshFilter = nullptr;
    m_layers.clear();
    if (!go) {
        // A node at rest keeps nothing of the object it gave back.
        m_layers.shrink_to_fit();
        return;
    }
    meshRenderer = go->GetComponent<eng::MeshRenderer>();
    meshProxy = go->GetComponent<MeshProxy>();
    meshFilter = go->GetComponent<eng::MeshFilter>();
    for (int i = 0; i < Tran->childCount(); ++i) {
        eng::GameObject& child = Tran->GetChild(i)->gameObject();
        Layer layer;
        layer.tran = &child.transform();
        layer.filter = child.GetComponent<eng::MeshFilter>();
        layer.renderer = child.GetComponent<eng::MeshRenderer>();
        layer.proxy = child.GetComponent<MeshProxy>();
        // Only children with both parts become layers, so later loops use filter and renderer
        // unchecked; the proxy may be null.
        if (layer.filter && layer.renderer) {
            // Whether the child came with a material decides if SetMaterial may replace it.
            layer.tinted = layer.renderer->sharedMaterial() != nullptr;
            m_layers.push_back(layer);
        }
    }
}

// The live transform wins, since a tween can move it without updating m_position.
glm::vec3 GeckoItemView::position() const { return Tran ? Tran->position() : m_position; }

void GeckoItemView::SetPosition(const glm::vec3& position)
{
    m_position = position;
    if (Tran) {
        Tran->SetPosition(position);
    }
}

void GeckoItemView::SetRotation(const glm::quat& rotation)
{
    m_rotation = rotation;
    if (Tran) {
        Tran->SetRotation(rotation);
    }
}

void GeckoItemView::SetPose(const glm::vec3& position, const glm::quat& rotation)
{
    m_position = position;
    m_rotation = rotation;
    if (Tran) {
        Tran->SetPositionAndRotation(position, rotation);
    }
}

// Does nothing when an object is already bound: parent, material and active flag are then ignored.
void GeckoItemView::Attach(eng::Transform* parent, const std::shared_ptr<eng::Material>& material, bool active)
{
    if (go) {
        return;
    }
    eng::GameObject* object = ObjectPool::Instance().Get("Gecko", "GeckoBodyPoint", parent, true);
    if (!object) {
        spdlog::error("GeckoItemView: no body node object could be made; the node stays unseen");
        return;
    }
    // Must come first: the calls below write through the pointers cached here.
    Bind(object);
    Tran->SetPosition(m_position);
    Tran->SetRotation(m_rotation);
    ApplyMesh();
    SetMaterial(material);
    // The flag outlives the object, so a node that had a corner gets a new one. Bind ran before
    // the corner became a child, so it is no layer and needs its material set separately.
    if (m_hasCorner) {
        SetCorner();
        if (auto* corner = cornerGo ? cornerGo->GetComponent<eng::MeshRenderer>() : nullptr) {
            corner->SetSharedMaterial(material);
        }
    }
    // After the corner is made, so that its renderer follows the stored setting too.
    SetMeshActive(m_meshActive);
    go->SetActive(active);
}

void GeckoItemView::Detach()
{
    if (!go) {
        return;
    }
    // At rest: a wobble cut short by the return to rest ends where the node lies.
    m_position = path.empty() ? Tran->position() : StartPos();
    m_rotation = Tran->rotation();
    // Stopped before the object returns to the pool, or the tween could go on moving it for its
    // next user.
    eng::Tweens::Kill(*Tran);
    ClearOutLine();
    if (cornerGo) {
        // Moved out from under the body first; left there, it would be picked up as a layer when
        // the body is next bound.
        cornerGo->transform().SetParent(ObjectPool::Instance().PoolTrans());
        ObjectPool::Instance().Recycle(cornerGo);
        cornerGo = nullptr;
    }
    // The next gecko that takes it may show it at rest: its renderers come back on.
    ApplyMeshActive(true);
    go->SetActive(true);
    ObjectPool::Instance().Recycle(go);
    Bind(nullptr);
}

void GeckoItemView::SetMaterial(const std::shared_ptr<eng::Material>& material)
{
    if (meshRenderer) {
        meshRenderer->SetSharedMaterial(material);
    }
    for (const Layer& layer : m_layers) {
        if (layer.tinted) {
            layer.renderer->SetSharedMaterial(material);
        }
    }
}

// Also allows one new request for a red outline, and rebuilds the lengths that the lookups rely
// on.
void GeckoItemView::SetData(std::vector<glm::vec3> _path)
{
    path = std::move(_path);
    isCreatedRed = false;
    RebuildLengths();
}

// Stores for each point its distance from the start along the path: points at x = 0, 3, 3, 7 give
// 0, 3, 3, 7 and a total of 7. Needed after every change to the path.
void GeckoItemView::RebuildLengths()
{
    m_along.resize(path.size());
    m_total = 0.0f;
    for (std::size_t i = 0; i < path.size(); ++i) {
        m_along[i] = m_total;
        if (i + 1 < path.size()) {
            m_total += glm::distance(path[i], path[i + 1]);
        }
    }
}

float GeckoItemView::CalculateTotalLength() const { return path.size() <= 1 ? 0.0f : m_total; }

// Takes a fraction from 0 to 1, not a number up to 100. On points at x = 0, 3, 3, 7, 0.5 gives s =
// 3.5, which falls in the last segment with u = 0.5 / 4 = 0.125, so x = 3.5. An empty path gives
// the origin.
glm::vec3 GeckoItemView::GetPositionByPercentage(float percentage) const
{
    if (path.empty()) {
        return glm::vec3(0.0f);
    }
    if (percentage >= 1.0f) {
        return path.back();
    }
    if (path.size() == 1) {
        return path.front();
    }
    const float total = m_total;
    if (total <= 0.0f) {
        return path.front();
    }
    const float s = std::clamp(percentage, 0.0f, 1.0f) * total;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float a = m_along[i];
        const float d = m_along[i + 1] - a;
        if (s <= a + d) {
            // A repeated point makes a segment of no length; its start is the answer.
            const float u = d > 0.0f ? std::clamp((s - a) / d, 0.0f, 1.0f) : 0.0f;
            return path[i] + (path[i + 1] - path[i]) * u;
        }
    }
    // Reached if rounding leaves s just above the last segment's end.
    return path.back();
}

// Returns the fraction of the way at which the position lies, or -1 when it is not on the path.
// The first segment within tolerance wins, even if a later one is nearer.
float GeckoItemView::GetPercentageByPosition(const glm::vec3& position, float tolerance) const
{
    if (path.empty()) {
        return -1.0f;
    }
    if (path.size() == 1) {
        return glm::distance(position, path.front()) <= tolerance ? 0.0f : -1.0f;
    }
    const float total = m_total;
    if (total <= 0.0f) {
        return -1.0f;
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float d = m_along[i + 1] - m_along[i];
        if (d <= 0.0f) {
            continue;
        }
        if (DistancePointToLineSegment(position, path[i], path[i + 1]) <= tolerance) {
            // The clamp keeps a position slightly past the end, but within tolerance, at 1.
            return std::clamp((m_along[i] + glm::distance(path[i], position)) / total, 0.0f, 1.0f);
        }
    }
    return -1.0f;
}

float GeckoItemView::DistancePointToLineSegment(const glm::vec3& point, const glm::vec3& lineStart,
                                                const glm::vec3& lineEnd)
{
    const glm::vec3 e = lineEnd - lineStart;
    const float lengthSq = glm::dot(e, e);
    // A segment without length would divide by zero below.
    if (lengthSq <= 0.0f) {
        return glm::distance(point, lineStart);
    }
    // Clamping measures to the nearer end when the point lies beyond the segment: from x = 0 to 4
    // and a point at 6, u = 24 / 16 becomes 1 and the distance is 2.
    const float u = std::clamp(glm::dot(point - lineStart, e) / lengthSq, 0.0f, 1.0f);
    return glm::distance(point, lineStart + e * u);
}

glm::vec3 GeckoItemView::StartPos() const { return path.empty() ? glm::vec3(0.0f) : path.front(); }

void GeckoItemView::ChangeDestination(const glm::vec3& destination)
{
    if (path.empty()) {
        return;
    }
    path.back() = destination;
    RebuildLengths();
}

// Draws from min to max, both included, until the value differs from remove; the values left stay
// equally likely. Needs min <= max. A remove outside the range excludes nothing.
int GeckoItemView::RandomWithExclusion(int min, int max, int remove)
{
    if (min == max && min == remove) {
        return min;  // nothing else to draw
    }
    std::uniform_int_distribution<int> draw(min, max);
    int value = draw(eng::Random::Engine());
    while (value == remove) {
        value = draw(eng::Random::Engine());
    }
    return value;
}

// Body nodes take mesh 0, 1 or 2, but not remonveIndex; a tail takes 3. The number is drawn for a
// tail as well, so the random engine advances either way.
void GeckoItemView::SetMesh(bool _isTail, int remonveIndex)
{
    isTail = _isTail;
    const int drawn = RandomWithExclusion(0, 2, remonveIndex);
    meshIndex = isTail ? 3 : drawn;
    m_oldMesh = false;
    ApplyMesh();
}

void GeckoItemView::SetOldMesh()
{
    m_oldMesh = true;
    ApplyMesh();
}

// Puts the chosen index on the body and its layers, each from its own proxy. An index beyond a
// list leaves the mesh already there; a negative one turns into a huge size_t and fails the same
// check.
void GeckoItemView::ApplyMesh()
{
    const auto index = static_cast<std::size_t>(meshIndex);
    auto pick = [&](const MeshProxy& proxy) -> const std::shared_ptr<const eng::Mesh>* {
        const auto& list = m_oldMesh ? proxy.oldMeshes : proxy.meshes;
        return index < list.size() ? &list[index] : nullptr;
    };
    if (meshProxy && meshFilter) {
        if (const auto* mesh = pick(*meshProxy)) {
            meshFilter->SetSharedMesh(*mesh);
        }
        // Updated only from the current list, so showing an old mesh leaves m_restMesh alone.
        if (!m_oldMesh && index < meshProxy->meshes.size()) {
            m_restMesh = meshProxy->meshes[index];
        }
    }
    for (const Layer& layer : m_layers) {
        if (layer.proxy) {
            if (const auto* mesh = pick(*layer.proxy)) {
                layer.filter->SetSharedMesh(*mesh);
            }
        }
    }
}

// Remembers the choice for the next Attach. Detach calls ApplyMeshActive directly, so switching
// the renderers on for the pool does not overwrite it.
void GeckoItemView::SetMeshActive(bool active)
{
    m_meshActive = active;
    ApplyMeshActive(active);
}

void GeckoItemView::ApplyMeshActive(bool active)
{
    if (meshRenderer) {
        meshRenderer->SetEnabled(active);
    }
    for (const Layer& layer : m_layers) {
        layer.renderer->SetEnabled(active);
    }
    if (cornerGo) {
        if (auto* corner = cornerGo->GetComponent<eng::MeshRenderer>()) {
            corner->SetEnabled(active);
        }
    }
}

void GeckoItemView::SetCorner()
{
    // Set before the check, so a node without an object gets its corner on Attach.
    m_hasCorner = true;
    if (!Tran || cornerGo) {
        return;
    }
    cornerGo = ObjectPool::Instance().Get("Gecko", "GeckoBodyPoint_corner", Tran, true);
    if (!cornerGo) {
        return;
    }
    // A pooled corner may still carry an earlier pose, so all three parts are set.
    cornerGo->transform().SetLocalPosition(CORNER_OFFSET);
    cornerGo->transform().SetLocalRotation(glm::identity<glm::quat>());
    cornerGo->transform().SetLocalScale(glm::vec3(1.0f));
}

eng::MeshFilter* GeckoItemView::CornerMeshFilter() const
{
    return cornerGo ? cornerGo->GetComponent<eng::MeshFilter>() : nullptr;
}

void GeckoItemView::SetRedOutline(bool isActive)
{
    // An outline is shown on the node's object; the gecko makes sure it has one first.
    if ((!isActive && !redOutlineProxy) || !Tran) {
        return;
    }
    // Asks the pool at most once per SetData, even if no outline came back; later calls only show
    // or hide the one it has.
    if (!redOutlineProxy && !isCreatedRed) {
        isCreatedRed = true;
        eng::GameObject* outline = ObjectPool::Instance().Get("Gecko", "GeckoRedOutline", Tran, true);
        redOutlineProxy = outline ? outline->GetComponent<GeckoRedOutlineProxy>() : nullptr;
        if (!redOutlineProxy) {
            return;
        }
        eng::Transform& t = outline->transform();
        t.SetLocalPosition(glm::vec3(0.0f));
        t.SetLocalRotation(glm::identity<glm::quat>());
        t.SetLocalScale(glm::vec3(1.0f));
        redOutlineProxy->SetData(isTail);
    }
    if (redOutlineProxy) {
        redOutlineProxy->gameObject().SetActive(isActive);
    }
}

void GeckoItemView::ClearOutLine()
{
    if (redOutlineProxy) {
        redOutlineProxy->ClearData();
        redOutlineProxy = nullptr;
    }
}

// Unlike Detach alone, also forgets the corner and the hidden state, so the next Attach starts
// without them. The path and mesh choice stay until they are set again.
void GeckoItemView::ClearData()
{
    Detach();
    m_hasCorner = false;
    m_meshActive = true;
}
