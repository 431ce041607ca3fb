/*
 * Collects vertices and indices into shared arrays and splits the indices into runs that each use
 * one texture and snap setting. UseTexture picks the run, and AddTriangle appends to the last one,
 * so the runs stay contiguous and in the order they were added.
 */
#include "engine/ui/UIMesh.h"

namespace eng {

void UIMesh::Clear()
{
    vertices.clear();
    indices.clear();
    subMeshes.clear();
}

void UIMesh::UseTexture(const Texture* texture, bool pixelSnap)
{
    if (!subMeshes.empty()) {
        UISubMesh& last = subMeshes.back();
        // A run without triangles is retargeted, so switching textures twice in a row leaves no
        // empty run behind.
        if (last.indexCount == 0) {
            last.texture = texture;
            last.pixelSnap = pixelSnap;
            return;
        }
        if (last.texture == texture && last.pixelSnap == pixelSnap) {
            return;
        }
    }
    subMeshes.push_back(UISubMesh{texture, static_cast<int>(indices.size()), 0, pixelSnap});
}

int UIMesh::AddVertex(const UIVertex& v)
{
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
}

void UIMesh::AddTriangle(int a, int b, int c)
{
    if (subMeshes.empty()) {
        UseTexture(nullptr);
    }
    indices.insert(indices.end(), {a, b, c});
    subMeshes.back().indexCount += 3;
}

void UIMesh::AddQuad(const UIRect& r, glm::vec4 uv, glm::vec4 colour, float inherit)
{
    AddQuad(r.min(), r.max(), uv, colour, inherit);
}

void UIMesh::AddQuad(glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 colour, float inherit)
{
    // Corners go lower-left, upper-left, upper-right, lower-right. With base 4 the triangles are
    // 4, 5, 6 and 6, 7, 4.
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(UIVertex{{lo.x, lo.y}, {uv.x, uv.w}, colour, inherit});
    vertices.push_back(UIVertex{{lo.x, hi.y}, {uv.x, uv.y}, colour, inherit});
    vertices.push_back(UIVertex{{hi.x, hi.y}, {uv.z, uv.y}, colour, inherit});
    vertices.push_back(UIVertex{{hi.x, lo.y}, {uv.z, uv.w}, colour, inherit});
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
}

}  // namespace eng
