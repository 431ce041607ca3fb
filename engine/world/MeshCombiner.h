#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Mesh;
class MeshFilter;
class Transform;

// One mesh placed by a matrix, for combining.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 transform{1.0f};
};

// Merges several meshes into one, transforms applied, in the order given (later ones draw over earlier ones).
class MeshCombiner {
public:
    static std::shared_ptr<Mesh> CombineMeshes(std::span<const CombineInstance> instances, std::string name = {});
    // Into an existing mesh, reusing its arrays.
    static void CombineInto(Mesh& target, std::span<const CombineInstance> instances);
    // The filters' meshes with their objects' local-to-world matrices, expressed in the space of relativeTo
    // (world space without it). Filters without a mesh are skipped.
    static std::shared_ptr<Mesh> CombineFilters(std::span<MeshFilter* const> filters, const Transform* relativeTo,
                                                std::string name = {});
};

}  // namespace eng
