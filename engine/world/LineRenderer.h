#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/world/Mesh.h"
#include "engine/world/Renderable.h"

namespace eng {

// A polyline drawn as a ribbon of a width that runs from startWidth to endWidth, coloured from startColor to
// endColor (times the material colour). With View alignment the ribbon faces the camera (lying flat on the
// board for the camera looking down); with TransformZ it faces along the object's z axis.
// numCornerVertices > 0 rounds the joints, numCapVertices > 0 rounds the ends; 0 gives mitred joints and flat ends.
class LineRenderer : public Renderable {
    ENG_COMPONENT("LineRenderer")
public:
    enum class Alignment { View, TransformZ };
    static constexpr float MITER_LIMIT = 4.0f;  // in half widths: sharper joints are cut short

    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    int numCornerVertices = 0;
    int numCapVertices = 0;
    bool loop = false;
    bool useWorldSpace = true;
    Alignment alignment = Alignment::View;

    int positionCount() const { return static_cast<int>(m_positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, const glm::vec3& position);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(std::span<const glm::vec3> positions);
    const std::vector<glm::vec3>& positions() const { return m_positions; }

    // The ribbon as it is drawn for a facing direction (the normal the ribbon shows), in line space: world
    // space, or the object's space when useWorldSpace is off. Rebuilt only when something changed.
    const Mesh& BakeMesh(const glm::vec3& faceNormal);

    Bounds bounds() const override;
    bool PrepareDraw(const Camera& camera, const Mesh*& mesh, glm::mat4& model) override;
    // Widths, colours and corners are plain settings.
    bool TellsChanges() const override { return false; }
    std::uint64_t SettingsMix() const override;

    void Load(const nlohmann::json& settings) override;

private:
    struct Shape {
        float startWidth, endWidth, widthMultiplier;
        glm::vec4 startColor, endColor;
        int corners, caps;
        bool loop;
        glm::vec3 normal;
        bool operator==(const Shape&) const = default;
    };
    Shape CurrentShape(const glm::vec3& normal) const;
    void Generate(const Shape& shape);
    int AddVertex(const glm::vec3& p, const glm::vec4& color, glm::vec2 uv);

    std::vector<glm::vec3> m_positions;
    unsigned m_positionsVersion = 1;

    Mesh m_mesh{"Line"};
    Shape m_builtShape{};
    unsigned m_builtVersion = 0;

    // Scratch of the generator, kept so rebuilding allocates nothing once warm.
    std::vector<glm::vec3> m_points;
    std::vector<float> m_along;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec4> m_colors;
    std::vector<glm::vec2> m_uv;
    std::vector<int> m_triangles;
    struct Joint {
        int plusIn, minusIn, plusOut, minusOut;
    };
    std::vector<Joint> m_joints;
};

}  // namespace eng
