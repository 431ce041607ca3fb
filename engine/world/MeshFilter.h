#pragma once

#include <memory>

#include "engine/core/ComponentRegistry.h"

namespace eng {

class Mesh;

// Holds the mesh its object's MeshRenderer draws. Template setting: { "mesh": "<name for Mesh::Find>" }.
class MeshFilter : public Component {
    ENG_COMPONENT("MeshFilter")
public:
    const std::shared_ptr<const Mesh>& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);

    void Load(const nlohmann::json& settings) override;

private:
    std::shared_ptr<const Mesh> m_mesh;
};

}  // namespace eng
