#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace eng {

// A sprite (or, without one, a plain colour) in the element's rectangle.
//   Simple: stretched over the rectangle (preserveAspect fits it inside, placed by the pivot).
//   Sliced: nine-slice; corners keep their size (sprite pixels / pixelsPerUnitMultiplier), edges and centre
//     stretch; borders wider than the rectangle shrink in proportion.
//   Tiled: as sliced, but the centre and edges repeat at the sprite's own size (the whole sprite when it has
//     no borders); the last tile is cut.
//   Filled: a part of the sprite by fillAmount (0..1): Horizontal (origin Left or Right), Vertical (origin
//     Bottom or Top), Radial360 (origin Bottom, Right, Top or Left; clockwise or not). With slicedFill a
//     horizontal or vertical fill cuts the sliced shape instead of squeezing the whole sprite.
// Prefab settings: sprite ("pack/name"), imageType (Simple, Sliced, Tiled, Filled; "type" names the component),
// fillMethod, fillOrigin, fillAmount, fillClockwise,
// preserveAspect, fillCenter, pixelsPerUnitMultiplier, slicedFill, nativeSize (bool: size to the sprite),
// plus the Graphic ones.
class Image : public Graphic {
    ENG_COMPONENT("Image")

public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    // fillOrigin values by method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    void Load(const nlohmann::json& settings) override;
    void Awake() override;

    // The sprite, loaded on first use when it was given by name.
    const std::shared_ptr<Sprite>& sprite();
    void SetSprite(std::shared_ptr<Sprite> sprite);
    void SetSprite(std::nullptr_t) { SetSprite(std::shared_ptr<Sprite>()); }
    // "pack/name"; an empty name clears the sprite.
    void SetSprite(std::string_view packAndName);

    Type type() const { return m_type; }
    void SetType(Type type);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method);
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin);
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise);
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool value);
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool value);
    bool slicedFill() const { return m_slicedFill; }
    void SetSlicedFill(bool value);
    float pixelsPerUnitMultiplier() const { return m_pixelsPerUnit; }
    void SetPixelsPerUnitMultiplier(float value);

    // The element takes the sprite's own size (its anchors become a point).
    void SetNativeSize();

protected:
    void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
    bool MeshOutOfDate(float canvasScale) const override;

private:
    std::shared_ptr<Sprite> m_sprite;
    std::string m_spriteName;  // still to load
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    int m_fillOrigin = 0;
    float m_fillAmount = 1.0f;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    bool m_slicedFill = false;
    bool m_nativeSizeOnAwake = false;
    float m_pixelsPerUnit = 1.0f;
};

}  // namespace eng
