#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UIRect.h"

namespace eng {

class Texture;

// A vertex in an element's local space. Its colour multiplies the element's colour when drawn; with
// inherit 0 only the element's alpha applies (rich-text spans bring their own colour).
struct UIVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 colour{1.0f};
    float inherit = 1.0f;
};

// Triangles drawn with one texture (or none: vertex colours only).
struct UISubMesh {
    const Texture* texture = nullptr;
    int firstIndex = 0;
    int indexCount = 0;
    // Quads whose corners are moved onto whole pixels when drawn unrotated (text stays crisp).
    bool pixelSnap = false;
};

// The local geometry of one element, kept until the element changes.
class UIMesh {
public:
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
    std::vector<UISubMesh> subMeshes;

    void Clear();
    // Following triangles use this texture (a new submesh when it differs from the current one).
    void UseTexture(const Texture* texture, bool pixelSnap = false);
    int AddVertex(const UIVertex& v);
    void AddTriangle(int a, int b, int c);
    // uv: left, top, right, bottom in texture coordinates (v grows downwards, as images are stored).
    void AddQuad(const UIRect& rect, glm::vec4 uv, glm::vec4 colour = glm::vec4(1.0f), float inherit = 1.0f);
    // From its corners as given, so quads that share an edge share its coordinates exactly.
    void AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 colour = glm::vec4(1.0f), float inherit = 1.0f);
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

}  // namespace eng
