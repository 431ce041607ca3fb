#pragma once

#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"

namespace eng {

class Mesh;

// Holds the mesh its object's MeshRenderer draws. Template setting: { "mesh": "<name for Mesh::Find>" }.
// A named mesh is found the first time it is asked for, so an object hidden before it is ever drawn (the scene
// not on show at start-up) builds none; ResolveShown finds those of shown objects before the world renderer's
// threads ask.
class MeshFilter : public Component {
    ENG_COMPONENT("MeshFilter")
public:
    ~MeshFilter() override;

    const std::shared_ptr<const Mesh>& sharedMesh() const;
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);

    void Load(const nlohmann::json& settings) override;
    void OnEnable() override;
    void OnDisable() override;

    // Main thread, before anything reads meshes from other threads.
    static void ResolveShown();

private:
    void Forget() const;

    mutable std::shared_ptr<const Mesh> m_mesh;
    mutable std::string m_meshName;  // still to find
};

}  // namespace eng
