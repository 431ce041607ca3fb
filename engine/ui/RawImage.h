#pragma once

#include <memory>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Texture;

// A whole texture (or the part uvRect picks: x, y, width, height in 0..1 from the top-left) stretched over
// the element. Prefab settings: texture (sprite resource path, e.g. "Atlas/UI/bg_home"), uvRect.
class RawImage : public Graphic {
    ENG_COMPONENT("RawImage")

public:
    void Load(const nlohmann::json& settings) override;

    const std::shared_ptr<Texture>& texture();
    void SetTexture(std::shared_ptr<Texture> texture);
    glm::vec4 uvRect() const { return m_uvRect; }
    void SetUVRect(glm::vec4 uvRect);

protected:
    void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
    bool MeshOutOfDate(float canvasScale) const override;

private:
    std::shared_ptr<Texture> m_texture;
    std::string m_texturePath;
    glm::vec4 m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace eng
