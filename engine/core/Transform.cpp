/*
 * Keeps the object hierarchy and works out world poses on demand. Setters store a local value and
 * call MarkDirty, which invalidates this transform and those below it; the matrix is rebuilt when
 * localToWorldMatrix is next asked. Parents own their children's objects, so reparenting is a
 * Detach followed by an Attach or a move into a scene's roots. Version counters tell caches what
 * may have changed, and two static lists record moved transforms, one for ResolveMoved and one for
 * followers. Lists and counters have no locking, so changes must come from one thread at a time.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace eng {


Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return &m_children[static_cast<std::size_t>(index)]->transform();
}

// A linear search through the parent's children, or the scene's roots when there is no parent.
// Gives -1 when the object is in neither.
int Transform::GetSiblingIndex() const
{
    if (m_parent) {
        const auto& list = m_parent->m_children;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == &m_owner) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    if (Scene* scene = m_owner.scene()) {
        for (int i = 0; i < scene->rootCount(); ++i) {
            if (scene->GetRoot(i) == &m_owner) {
                return i;
            }
        }
    }
    return -1;
}

void Transform::SetSiblingIndex(int index)
{
    const int current = GetSiblingIndex();
    // This also guards the scene access below: a root without a scene has index -1 and never gets
    // there.
    if (current < 0) {
        return;
    }
    auto& list = m_parent ? m_parent->m_children : m_owner.scene()->m_roots;
    const int last = static_cast<int>(list.size()) - 1;
    index = std::clamp(index, 0, last);
    if (index == current) {
        return;
    }
    auto self = std::move(list[static_cast<std::size_t>(current)]);
    list.erase(list.begin() + current);
    // The index is the place after removal. Moving A to 2 in A B C D first leaves B C D, then
    // gives B C A D. Nothing is marked dirty, since sibling order has no part in a world matrix.
    list.insert(list.begin() + index, std::move(self));
}

// The huge index is clamped to the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes one name per round. Empty parts are skipped, so "a//b" equals "a/b", and an empty path
// gives this transform itself. The first child with a matching name is followed for good: a later
// sibling of the same name is not tried when the rest of the path fails.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* node = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (const auto& child : node->m_children) {
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        node = next;
    }
    return const_cast<Transform*>(node);
}

// A transform counts as its own child here; SetParent relies on that to refuse itself as parent.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

Transform& Transform::root()
{
    Transform* t = this;
    while (t->m_parent) {
        t = t->m_parent;
    }
    return *t;
}

// Hands the owning pointer to the caller, who must store it or the object dies. m_parent still
// names the old parent afterwards, so the caller has to set it. A transform without a parent must
// belong to a scene.
std::unique_ptr<GameObject> Transform::Detach()
{
    // The old ancestors are told while the link to them still exists; once the object has moved,
    // MarkDirty climbs the new chain instead.
    for (Transform* t = m_parent; t; t = t->m_parent) {
        ++t->m_subtreeVersion;
    }
    auto& list = m_parent ? m_parent->m_children : m_owner.scene()->m_roots;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &m_owner) {
            auto self = std::move(*it);
            list.erase(it);
            return self;
        }
    }
    return nullptr;
}

// An index outside the list, such as the default -1, appends. Only the child itself gets this
// scene; SetParent passes it on to the descendants.
void Transform::Attach(std::unique_ptr<GameObject> child, int index)
{
    auto& list = m_children;
    Transform& ct = child->transform();
    ct.m_parent = this;
    child->m_scene = m_owner.m_scene;
    if (index < 0 || index > static_cast<int>(list.size())) {
        list.push_back(std::move(child));
    } else {
        list.insert(list.begin() + index, std::move(child));
    }
    // Comes after m_parent is set, so that the new ancestors' subtree versions move on too.
    ct.MarkDirty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_parent) {
        return;
    }
    if (parent && parent->IsChildOf(*this)) {
        return;  // would make a cycle
    }
    // Activity and world pose depend on the old parent, so they are read before detaching.
    const bool wasActive = m_owner.activeInHierarchy();
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    std::unique_ptr<GameObject> self = Detach();
    if (!self) {
        return;
    }
    if (parent) {
        parent->Attach(std::move(self));
    } else {
        Scene* scene = m_owner.m_scene ? m_owner.m_scene : &World::Get().activeScene();
        m_parent = nullptr;
        scene->m_roots.push_back(std::move(self));
        MarkDirty();
    }
    // Children follow the scene of their new parent.
    std::function<void(Transform&)> rescene = [&](Transform& t) {
        for (auto& c : t.m_children) {
            c->m_scene = m_owner.m_scene;
            rescene(c->transform());
        }
    };
    rescene(*this);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Divides out the new parent's scale: a world scale of 2 under a parent of 4 becomes 0.5
        // locally. An axis where the parent's scale is 0 gets 0 instead of a division by zero.
        const glm::vec3 parentScale = m_parent ? m_parent->lossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                                parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                                parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f));
    }
    // Compared once the hierarchy is settled, so activation is propagated only when the move
    // really changed the effective state.
    const bool nowActive = m_owner.activeInHierarchy();
    if (nowActive != wasActive) {
        m_owner.PropagateActivation(nowActive);
    }
}

namespace {

// Past this many, the moved list is worked through at once rather than grow (a run that never draws).
constexpr std::size_t MOVED_LIST_LIMIT = 16384;

}  // namespace

// A new transform starts dirty, so it is listed at once for ResolveMoved to work out its matrix.
Transform::Transform(GameObject& owner) : m_owner(owner) { ListMoved(); }

// List entries are nulled rather than erased; both readers skip nulls. The flags spare the linear
// search when this transform is not listed.
Transform::~Transform()
{
    if (m_listed) {
        std::replace(s_moved.begin(), s_moved.end(), this, static_cast<Transform*>(nullptr));
    }
    if (m_followListed) {
        std::replace(s_followedMoved.begin(), s_followedMoved.end(), this, static_cast<Transform*>(nullptr));
    }
}

// Counted, so several followers can share a transform and each call with true needs one with
// false. Moves made before the first follower are not listed afterwards.
void Transform::Follow(bool on)
{
    if (on) {
        ++m_followers;
    } else if (m_followers > 0) {
        --m_followers;
    }
}

void Transform::ListFollowed()
{
    if (m_followers == 0 || m_followListed || s_followedOverflow) {
        return;
    }
    // Past this many the follower looks at everything anyway.
    constexpr std::size_t FOLLOWED_LIMIT = 65536;
    // Once full, the list stops growing and is flagged incomplete until it is next taken.
    if (s_followedMoved.size() >= FOLLOWED_LIMIT) {
        s_followedOverflow = true;
        return;
    }
    m_followListed = true;
    s_followedMoved.push_back(this);
}

// Clears each flag so the transform can be listed again. The pointers handed out are no longer
// nulled on destruction, so use them before anything is destroyed. After an overflow, out holds
// just part of what moved.
bool Transform::TakeFollowedMoved(std::vector<Transform*>& out)
{
    out.clear();
    for (Transform* t : s_followedMoved) {
        if (t) {
            t->m_followListed = false;
            out.push_back(t);
        }
    }
    s_followedMoved.clear();
    const bool complete = !s_followedOverflow;
    s_followedOverflow = false;
    return complete;
}

void Transform::ListMoved()
{
    if (m_listed) {
        return;
    }
    if (s_moved.size() >= MOVED_LIST_LIMIT) {
        ResolveMoved();
    }
    m_listed = true;
    s_moved.push_back(this);
}

void Transform::ResolveMoved()
{
    // Entries may be added while resolving: none are, reading only caches.
    for (Transform* t : s_moved) {
        if (t) {
            t->m_listed = false;
            t->Resolve();
        }
    }
    s_moved.clear();
}

// Called for its side effect of filling the cached matrices, from the top down, so each child
// finds its parent's ready. Children are visited even below a clean transform, because one of them
// may have moved on its own.
void Transform::Resolve() const
{
    localToWorldMatrix();
    for (const auto& c : m_children) {
        c->transform().Resolve();
    }
}

// Keeps the rule that everything below a dirty transform is dirty as well. It holds because
// localToWorldMatrix cleans the ancestors before the transform itself, so a clean child never sits
// below a dirty parent, and marking can stop early.
void Transform::MarkDirty()
{
    ++s_changeCount;
    ++m_version;
    ListFollowed();
    for (Transform* t = this; t; t = t->m_parent) {
        ++t->m_subtreeVersion;
    }
    // Listed even when already dirty: it may have been dirtied below a parent it has since left.
    ListMoved();
    if (m_dirty) {
        // Descendants are already dirty: they were marked when this one was.
        return;
    }
    m_dirty = true;
    for (auto& c : m_children) {
        c->transform().MarkDirtyBelow();
    }
}

// The part of MarkDirty for descendants. It does not climb, since the transform that moved has
// told the ancestors, and does not add to the moved list, since Resolve reaches it from that
// transform.
void Transform::MarkDirtyBelow()
{
    ++s_changeCount;
    ++m_version;
    ++m_subtreeVersion;
    ListFollowed();
    if (m_dirty) {
        return;
    }
    m_dirty = true;
    for (auto& c : m_children) {
        c->transform().MarkDirtyBelow();
    }
}

void Transform::SetLocalPosition(const glm::vec3& p)
{
    m_localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const glm::quat& q)
{
    // glm::mat4_cast expects a unit quaternion; another length would distort the matrix.
    m_localRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const glm::vec3& s)
{
    m_localScale = s;
    MarkDirty();
}

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(m_localRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

const glm::mat4& Transform::localToWorldMatrix() const
{
    if (m_dirty) {
        // Scale applies first, then rotation, then translation: with scale 2 and position (1, 0,
        // 0), the point (1, 0, 0) lands on (3, 0, 0). The recursion climbs until it meets a clean
        // ancestor. The method is const but writes the cache.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        m_world = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_dirty = false;
    }
    return m_world;
}

const Transform::Inverse& Transform::inverse() const
{
    // A world matrix changes only after this transform was marked dirty, which moves its version on; the
    // inverse is taken with the matrix resolved (so it stays clean below a moving ancestor until marked again).
    const glm::mat4& world = localToWorldMatrix();
    if (!m_inverse) {
        m_inverse = std::make_unique<Inverse>();
        // One behind on purpose, so the test below fails and the first call fills the inverse; at
        // version 0 the unsigned value wraps and still differs.
        m_inverse->version = m_version - 1;
    }
    if (m_inverse->version != m_version) {
        m_inverse->matrix = glm::inverse(world);
        // Taken from the rotation chain and not from the matrix, so scale does not enter it.
        m_inverse->rotation = glm::inverse(rotation());
        m_inverse->version = m_version;
    }
    return *m_inverse;
}

const glm::mat4& Transform::worldToLocalMatrix() const { return inverse().matrix; }

glm::quat Transform::inverseRotation() const { return inverse().rotation; }

// The fourth column of the matrix holds the translation.
glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p)
{
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q)
{
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    // World rotation is parent * local, so local is the parent's inverse * world.
    m_localRotation = glm::normalize(m_parent ? m_parent->inverseRotation() * q : q);
    MarkDirty();
}

// Multiplied up the parent chain on each call; unlike the matrix, it is not cached.
glm::quat Transform::rotation() const
{
    return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(const glm::quat& q)
{
    SetLocalRotation(m_parent ? m_parent->inverseRotation() * q : q);
}

// A product per axis that ignores rotation, so it is not exact where a rotated child sits below a
// parent scaled unevenly.
glm::vec3 Transform::lossyScale() const
{
    return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const
{
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const
{
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const
{
    // With w = 0 the translation drops out, while rotation and scale still apply.
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

glm::quat Transform::QuatFromEuler(const glm::vec3& d)
{
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first on a vector; EulerFromQuat relies on this same order.
    return qy * qx * qz;
}

glm::vec3 Transform::EulerFromQuat(const glm::quat& q)
{
    // Inverse of y * x * z, angles in [0, 360).
    const glm::mat4 m = glm::mat4_cast(q);
    float x = 0, y = 0, z = 0;
    // The angles come out in the order of the function's name, so y is passed before x.
    glm::extractEulerAngleYXZ(m, y, x, z);
    auto wrap = [](float rad) {
        float deg = glm::degrees(rad);
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) {
            deg += 360.0f;
        }
        // A tiny negative angle from rounding would wrap to almost 360, so values from 359.9999 up
        // read as 0, while -90 becomes 270.
        return deg >= 359.9999f ? 0.0f : deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

}  // namespace eng
