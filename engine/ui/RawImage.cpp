/*
 * Draws one texture, or a part of it, as a single quad, loading a texture named in the settings
 * only once the renderer is ready.
 */
#include "engine/ui/RawImage.h"

#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(RawImage)

void RawImage::Load(const nlohmann::json& s)
{
    Graphic::Load(s);
    m_texturePath = UIJson::String(s, "texture", m_texturePath);
    m_uvRect = UIJson::Vec4(s, "uvRect", m_uvRect);
}

const std::shared_ptr<Texture>& RawImage::texture()
{
    if (!m_texture && !m_texturePath.empty() && Renderer::IsReady()) {
        m_texture = Texture::LoadSprite(m_texturePath);
        // Cleared even if the load gave nothing, so it is tried once and MeshOutOfDate stops
        // asking for a rebuild.
        m_texturePath.clear();
        SetVerticesDirty();
    }
    return m_texture;
}

void RawImage::SetTexture(std::shared_ptr<Texture> texture)
{
    // A path still waiting to load would otherwise replace this texture later.
    m_texturePath.clear();
    m_texture = std::move(texture);
    SetVerticesDirty();
}

void RawImage::SetUVRect(glm::vec4 uvRect)
{
    m_uvRect = uvRect;
    SetVerticesDirty();
}

bool RawImage::MeshOutOfDate(float /*canvasScale*/) const
{
    return !m_texture && !m_texturePath.empty() && Renderer::IsReady();
}

void RawImage::PopulateMesh(UIMesh& mesh, const UIRect& rect, float /*canvasScale*/)
{
    mesh.UseTexture(texture().get());
    // Turns x, y, width, height into two corners: (0.25, 0, 0.5, 1) becomes (0.25, 0, 0.75, 1).
    mesh.AddQuad(rect, {m_uvRect.x, m_uvRect.y, m_uvRect.x + m_uvRect.z, m_uvRect.y + m_uvRect.w});
}

}  // namespace eng
