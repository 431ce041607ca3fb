#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
class GameObject;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace eng
class GeckoRedOutlineProxy;
namespace eng {
class Material;
class Mesh;
}
class MeshProxy;

// One body node of a gecko, moved along its own polyline by the gecko's shared progress. Cell nodes where the
// body turns carry a corner piece. Its pooled object (segment mesh, rim, shadow, corner, red outline) is there
// only while the gecko needs it: moving, wobbling or showing its red outline. At rest the gecko is drawn from
// shared pieces and the node keeps its place and look here, so a board of resting geckos holds no node objects.
class GeckoItemView {
public:
    // With its object already made (the gecko's build), or none.
    explicit GeckoItemView(eng::GameObject* _go);

    eng::GameObject* go = nullptr;  // null while the node has no object
    eng::Transform* Tran = nullptr;
    std::vector<glm::vec3> path;
    eng::MeshRenderer* meshRenderer = nullptr;
    eng::MeshFilter* meshFilter = nullptr;
    MeshProxy* meshProxy = nullptr;
    GeckoRedOutlineProxy* redOutlineProxy = nullptr;
    eng::GameObject* cornerGo = nullptr;
    bool isTail = false;
    bool isCreatedRed = false;
    int meshIndex = 0;

    void SetData(std::vector<glm::vec3> _path);

    // Where the node is: its object's place, or where it was left.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetPose(const glm::vec3& position, const glm::quat& rotation);
    bool attached() const { return go != nullptr; }
    // Takes an object from the pool under parent and gives it the node's place and look (mesh variant, material,
    // corner, renderers on or off); active as given.
    void Attach(eng::Transform* parent, const std::shared_ptr<eng::Material>& material, bool active);
    // Gives the object back at rest (its tweens, corner and outline with it), keeping where it lay.
    void Detach();
    // The mesh it rests with (its variant), and the one for each layer: what the resting body is drawn from.
    const std::shared_ptr<const eng::Mesh>& restMesh() const { return m_restMesh; }

    // Path arithmetic; the node's resting place is the first point.
    float CalculateTotalLength() const;
    glm::vec3 GetPositionByPercentage(float percentage) const;
    float GetPercentageByPosition(const glm::vec3& position, float tolerance) const;
    glm::vec3 StartPos() const;
    void ChangeDestination(const glm::vec3& destination);
    static float DistancePointToLineSegment(const glm::vec3& point, const glm::vec3& lineStart,
                                            const glm::vec3& lineEnd);

    // The look.
    void SetMesh(bool _isTail, int remonveIndex);
    void SetOldMesh();
    void SetMeshActive(bool active);
    void SetCorner();

    void SetRedOutline(bool isActive);
    void ClearOutLine();
    void ClearData();

    // A cell node where the body turns: it carries a corner piece (while it has an object).
    bool hasCorner() const { return m_hasCorner; }
    // The mesh of the corner piece, for merging the resting body; null without one.
    eng::MeshFilter* CornerMeshFilter() const;

    // A child drawn with the node (its rim below it, its shadow on the ground): it takes the node's
    // variant from a MeshProxy of its own and, when authored with a material, the body's material.
    struct Layer {
        eng::Transform* tran = nullptr;
        eng::MeshFilter* filter = nullptr;
        eng::MeshRenderer* renderer = nullptr;
        MeshProxy* proxy = nullptr;
        bool tinted = false;
    };
    const std::vector<Layer>& layers() const { return m_layers; }
    // The body material on the node and on its tinted layers.
    void SetMaterial(const std::shared_ptr<eng::Material>& material);

    // A uniform integer in [min, max], drawn again while it equals remove.
    static int RandomWithExclusion(int min, int max, int remove);

private:
    void Bind(eng::GameObject* object);
    void ApplyMesh();
    void ApplyMeshActive(bool active);
    void RebuildLengths();

    // Distance covered at the start of each segment, and the whole length: sampling a path each frame
    // then costs no square roots.
    std::vector<float> m_along;
    float m_total = 0.0f;
    std::vector<Layer> m_layers;
    // Kept for the times it has no object.
    glm::vec3 m_position{0.0f};
    glm::quat m_rotation = glm::identity<glm::quat>();
    bool m_oldMesh = false;  // the variant's moving look
    bool m_meshActive = true;
    bool m_hasCorner = false;
    std::shared_ptr<const eng::Mesh> m_restMesh;
};
