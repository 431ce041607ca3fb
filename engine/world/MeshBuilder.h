#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace eng {

class Mesh;

// Soft shading of a flat shape by vertex colour, as multipliers of the shape's colour: a darker rim, the body
// tone a little inside it and a lighter centre. Flat shapes take the colour as it is.
struct Shade {
    float rim = 0.78f;
    float body = 1.0f;
    float top = 1.15f;
    float inset = 0.3f;  // width of the rim band, as a fraction of the shape's smaller radius
    bool flat = false;
    // 1 to 3: that many flat rings in the gradient's mean tones instead of the gradient (far stand-ins, where
    // the gradient spans a few pixels; flat rings fill much faster).
    int steps = 0;

    static Shade Flat()
    {
        Shade s;
        s.flat = true;
        return s;
    }
};

// Builds meshes of shapes seen from above: every shape lies flat in the x/z plane facing up (+y), centred on
// the origin with its long axis along z, carried by the current matrix. Later shapes draw over earlier ones.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name = {});

    // Colour of the following shapes (vertex colour, tinted by the material).
    MeshBuilder& SetColor(const glm::vec4& color);
    // Placement of the following shapes.
    MeshBuilder& SetMatrix(const glm::mat4& matrix);

    // A rounded body segment: a straight part of `length` with round ends of the two radii (equal radii give a
    // capsule, a smaller front radius a tapered tail).
    MeshBuilder& AddCapsule(float length, float backRadius, float frontRadius, int segments, const Shade& shade = {});
    MeshBuilder& AddEllipse(float radiusX, float radiusZ, int segments, const Shade& shade = {});
    MeshBuilder& AddDisc(float radius, int segments, const Shade& shade = {});
    MeshBuilder& AddRing(float innerRadius, float outerRadius, int segments, float innerShade = 1.0f,
                         float outerShade = 1.0f);
    MeshBuilder& AddRoundedQuad(float width, float depth, float cornerRadius, int cornerSegments,
                                const Shade& shade = Shade::Flat());
    // A shadow fading out over `softness` from a solid rounded rectangle inside; colour gives tone and alpha.
    // steps: the fading edge in that many flat steps instead (stand-ins: a faint shadow's fade shows a few levels
    // of contrast at most), one being a single shape halfway through the edge.
    MeshBuilder& AddSoftShadow(float width, float depth, float cornerRadius, float softness, const glm::vec4& color,
                               int cornerSegments = 4, int steps = 0);
    // Another mesh, under the current matrix, its colours multiplied by the current colour.
    MeshBuilder& AddMesh(const Mesh& mesh);

    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int triangleCount() const { return static_cast<int>(m_triangles.size() / 3); }

    std::shared_ptr<Mesh> Build() const;
    void BuildInto(Mesh& mesh) const;

    // { "shapes": [ { "shape": "capsule", "length": 0.5, "radius": 0.4, "frontRadius": 0.3, "segments": 8,
    //                 "position": [x, y, z], "rotation": [x, y, z], "scale": s, "color": "#..", "shade": {..} } ],
    //   "lod": { ...the same for a coarser stand-in..., "pixels": 40 } }; a lone shape may stand at the top.
    // Shapes: capsule, ellipse, disc, ring, roundedQuad, softShadow. nullptr (logged) on a bad description.
    // Between the authored detail and the authored stand-in (or down to a few pixels without one) come stand-ins
    // made from the same shapes with the detail a pixel can show: as many corners as keep each outline within
    // half a pixel of its curve, and shading that would span a few pixels in flat rings.
    static std::shared_ptr<Mesh> FromJson(std::string name, const nlohmann::json& doc);

private:
    static std::shared_ptr<Mesh> FromJsonBelow(std::string name, const nlohmann::json& doc, float below);
    // Rim ring, body ring and centre of a convex outline, both rings with the same point count.
    void AddShaded(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, glm::vec2 centre,
                   const Shade& shade);
    void AddFan(std::span<const glm::vec2> outline, glm::vec2 centre, const glm::vec4& rimColor,
                const glm::vec4& centreColor);
    void AddSteps(std::span<const glm::vec2> outer, std::span<const glm::vec2> inner, glm::vec2 centre,
                  const Shade& shade);
    void AddShadowSteps(float width, float depth, float cornerRadius, float softness, const glm::vec4& color,
                        int cornerSegments, int steps);
    int Vertex(glm::vec2 p, const glm::vec4& color);
    void BeginShape(std::span<const glm::vec2> outline);

    std::string m_name;
    glm::vec4 m_color{1.0f};
    glm::mat4 m_matrix{1.0f};
    glm::vec3 m_normal{0.0f, 1.0f, 0.0f};
    glm::vec2 m_uvMin{0.0f};
    glm::vec2 m_uvScale{1.0f};
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec4> m_colors;
    std::vector<glm::vec2> m_uv;
    std::vector<int> m_triangles;
    std::vector<glm::vec2> m_outer;
    std::vector<glm::vec2> m_inner;
};

}  // namespace eng
