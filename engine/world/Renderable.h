#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/world/Bounds.h"

namespace eng {

class Camera;
class LodGroup;
class Material;
class Mesh;

// Something the world pass draws: a mesh with materials, ordered by sortingOrder, then farther from the camera
// first (for the camera looking down: lower first), then by the order the renderers were enabled.
class Renderable : public Component {
public:
    // A piece of a renderer that draws several shared meshes: the mesh under a matrix relative to the object.
    struct Part {
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 matrix{1.0f};
        float side = 0.0f;  // largest side of the piece under its matrix: its stand-in is chosen by it
    };

    // The draw order's first key; setting it tells the world pass.
    class SortingOrder {
    public:
        SortingOrder(int value = 0) : m_value(value) {}  // NOLINT: an int in all but assignment
        SortingOrder(const SortingOrder&) = default;
        SortingOrder& operator=(int value);
        SortingOrder& operator=(const SortingOrder& other) { return *this = other.m_value; }
        operator int() const { return m_value; }  // NOLINT

    private:
        int m_value;
    };

    SortingOrder sortingOrder;
    bool receiveShadows = true;  // kept for templates; the flat pass casts no shadows

    // Each material draws the whole mesh once, in order; none draws plain vertex colours.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const { return m_materials.empty() ? nullptr : m_materials.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // World-space box of what is drawn.
    virtual Bounds bounds() const = 0;
    // Drawn by some camera in the last world pass.
    bool isVisible() const;
    // Ties in the draw order go by this: the order renderers were enabled in.
    std::uint64_t enableOrder() const { return m_sequence; }

    // The mesh whose stand-ins decide what is drawn from afar; nullptr when there is none.
    virtual const Mesh* lodMesh() const { return nullptr; }

    // What to draw for a camera: the mesh and its local-to-world matrix; false when there is nothing. A renderer
    // of pieces gives no mesh: its pieces are drawn under the matrix.
    virtual bool PrepareDraw(const Camera& camera, const Mesh*& mesh, glm::mat4& model) = 0;
    // The pieces drawn in place of one mesh, in order; none for most renderers.
    virtual std::span<const Part> parts() const { return {}; }
    // Its mesh (or pieces) changed: what it covers may have too.
    void MeshChanged();
    // False for a renderer whose look can change through plain settings, without a call that tells the world
    // pass: before the pass keeps a picture without looking at any renderer, it compares their settings' mix.
    virtual bool TellsChanges() const { return true; }
    virtual std::uint64_t SettingsMix() const { return 0; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // "materials": ["name", ...] or "material": "name"; "sortingOrder".
    void LoadCommon(const nlohmann::json& settings);
    // A renderer whose pieces change says so: the world pass then draws it again.
    void PartsChanged();

private:
    friend class WorldRenderer;

    LodGroup* m_group = nullptr;       // the group it belongs to, if any
    LodGroup* m_registeredIn = nullptr;  // the list it is registered in: a group's, or the world's (nullptr)
    std::vector<std::shared_ptr<Material>> m_materials;
    int m_slot = -1;
    std::uint64_t m_sequence = 0;
    std::uint64_t m_drawnPass = 0;
    std::uint64_t m_partsVersion = 0;
    int m_layerSlot = -1;  // its draw in the world layer's last picture
    // The world pass's own marks: its prepared draw in the kept look at the renderers, the look that found it
    // outside the view, and whether it is listed as changed since.
    std::uint32_t m_prepared = 0;
    std::uint64_t m_culledPass = 0;
    bool m_changeListed = false;
};

}  // namespace eng
