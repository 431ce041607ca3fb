#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace eng {
class GameObject;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace eng
class GeckoRedOutlineProxy;
namespace eng {
class Material;
}
class MeshProxy;

// One body node of a gecko: a pooled object with a segment mesh, moved along its own polyline by the
// gecko's shared progress. Cell nodes where the body turns carry a corner piece.
class GeckoItemView {
public:
    explicit GeckoItemView(eng::GameObject* _go);

    eng::GameObject* go = nullptr;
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
    void RebuildLengths();

    // Distance covered at the start of each segment, and the whole length: sampling a path each frame
    // then costs no square roots.
    std::vector<float> m_along;
    float m_total = 0.0f;
    std::vector<Layer> m_layers;
};
