#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent, and the hierarchy itself: a transform owns its
// children's objects, in sibling order.
class Transform {
public:
    explicit Transform(GameObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return m_owner; }

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    // A null parent makes the object a root of its scene. Keeps the world pose when worldPositionStays.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Descendant by relative path of names joined by '/', or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform& root();

    // Local pose.
    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    // The same as SetPosition then SetRotation, telling of one move.
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    glm::vec3 lossyScale() const;

    const glm::mat4& localToWorldMatrix() const;
    // Kept until this transform moves: children placed in world space again and again (a crawling gecko's
    // body nodes) ask for their parent's inverse every time.
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return inverseRotation() * d; }
    glm::vec3 TransformVector(const glm::vec3& v) const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Euler angles in degrees, applied z, then x, then y.
    static glm::quat QuatFromEuler(const glm::vec3& degrees);
    static glm::vec3 EulerFromQuat(const glm::quat& q);

    // Bumped whenever this transform's world matrix may have changed; lets caches notice cheaply.
    unsigned version() const { return m_version; }
    // Bumped whenever it or anything below it may have moved, or something below came or went: a cache of
    // a whole subtree (the world box of an object's parts) holds while it stands.
    unsigned subtreeVersion() const { return m_subtreeVersion; }
    // Bumped whenever any transform may have moved: world-wide caches (the ray-cast broad phase) skip their
    // scan while it stands still.
    static std::uint64_t changeCount() { return s_changeCount; }
    // Works out the world matrix of every transform made or moved since the last call (and of everything below
    // them). Until something moves again, reading world poses then writes nothing, so several threads may do it
    // at once: the world pass gathers on two.
    static void ResolveMoved();
    // A transform whose moves someone follows one by one (the world pass, for those with a renderer): each
    // such transform that may have moved is listed once until the list is taken. Taking it returns false when
    // it overflowed (too much moved to list: take everything as moved).
    void Follow(bool on);
    static bool TakeFollowedMoved(std::vector<Transform*>& out);

private:
    friend class GameObject;
    friend class Scene;
    friend class World;

    void MarkDirty();
    void MarkDirtyBelow();
    void ListMoved();
    void Resolve() const;
    // The inverse of the world pose, for the version it was worked out at.
    struct Inverse {
        unsigned version = 0;
        glm::mat4 matrix{1.0f};
        glm::quat rotation = glm::identity<glm::quat>();
    };
    const Inverse& inverse() const;
    glm::quat inverseRotation() const;
    std::unique_ptr<GameObject> Detach();
    void Attach(std::unique_ptr<GameObject> child, int index = -1);

    GameObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation = glm::identity<glm::quat>();
    glm::vec3 m_localScale{1.0f};

    mutable glm::mat4 m_world{1.0f};
    mutable bool m_dirty = true;
    // Made the first time a child is placed in world space under this one (few transforms ever are parents).
    mutable std::unique_ptr<Inverse> m_inverse;
    bool m_listed = false;  // in the moved list
    unsigned m_version = 0;
    unsigned m_subtreeVersion = 0;
    static inline std::uint64_t s_changeCount = 0;
    static inline std::vector<Transform*> s_moved;
    std::uint16_t m_followers = 0;
    bool m_followListed = false;
    static inline std::vector<Transform*> s_followedMoved;
    static inline bool s_followedOverflow = false;
    void ListFollowed();
};

}  // namespace eng
