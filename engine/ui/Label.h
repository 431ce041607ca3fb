#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextLayout.h"

namespace eng {

class Texture;

// Text in the element's rectangle: a font size in canvas units, one of nine alignments, wrapping at the
// rectangle's width, explicit line breaks ('\n'), line spacing, <color=#RRGGBB[AA]>...</color> spans, an
// optional best fit (the largest size from minSize to maxSize that fits the rectangle), an optional
// outline or shadow. The face follows FontLibrary's language. Text is laid out and rasterised only when
// the text, size, style, wrap width, canvas scale or face change; alpha costs nothing. A label with an
// outline or a shadow is composited once into a picture of its own (shadow, the eight outline copies, the
// text), made again when its text, effects or colour change, and drawn as one quad: the copies drawn one by
// one cost a blend each, every frame. Its alpha fades the picture as a whole.
// Prefab settings: text, fontSize, color, alignment, wrap, lineSpacing, richText, bold, bestFit, minSize,
// maxSize, language, outline {color, distance}, shadow {color, offset [x, y]}, plus the Graphic ones.
class Label : public Graphic {
    ENG_COMPONENT("Label")

public:
    struct Effect {
        glm::vec4 colour{0.0f, 0.0f, 0.0f, 0.5f};
        glm::vec2 offset{1.0f, -1.0f};  // canvas units; for an outline, the distance on each axis
        bool operator==(const Effect&) const = default;
    };

    void Load(const nlohmann::json& settings) override;

    const std::string& text() const { return m_text; }
    void SetText(std::string_view text);
    float fontSize() const { return m_fontSize; }
    void SetFontSize(float size);
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment);
    bool wrap() const { return m_wrap; }
    void SetWrap(bool wrap);
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing);
    bool richText() const { return m_richText; }
    void SetRichText(bool rich);
    bool bold() const { return m_bold; }
    void SetBold(bool bold);
    bool bestFit() const { return m_bestFit; }
    void SetBestFit(bool bestFit, float minSize, float maxSize);
    // A language of its own for this label (a language menu shows each name in its language); empty: the
    // language FontLibrary shows.
    const std::string& language() const { return m_language; }
    void SetLanguage(std::string_view code);
    const std::optional<Effect>& outline() const { return m_outline; }
    void SetOutline(std::optional<Effect> outline);
    const std::optional<Effect>& shadow() const { return m_shadow; }
    void SetShadow(std::optional<Effect> shadow);

    // The layout for the current rectangle and canvas (pixels), and the font size best fit chose (units).
    const TextLayoutResult& Layout();
    float shownFontSize();
    // The text's size in canvas units without wrapping.
    glm::vec2 PreferredSize();
    // How many times the text was laid out (tests: unchanged labels are not).
    unsigned layoutCount() const { return m_layoutCount; }
    // Off, outlines and shadows are drawn as copies of the text again: the picture the composited one is held to.
    static void SetCompositedEffects(bool enabled);
    // Whether the label is drawn from its composited picture (laid out and drawn at least once).
    bool composited() const { return m_picture != nullptr; }

protected:
    void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
    bool MeshOutOfDate(float canvasScale) const override;

private:
    struct Key {
        std::string text;
        float fontSize = 0.0f;
        float scale = 0.0f;
        float wrapWidth = -1.0f;
        float fitHeight = -1.0f;
        float fitWidth = -1.0f;
        float lineSpacing = 1.0f;
        bool bold = false;
        bool rich = true;
        bool bestFit = false;
        float minSize = 0.0f;
        float maxSize = 0.0f;
        unsigned fontVersion = 0;
        int face = -1;
        bool operator==(const Key&) const = default;
    };

    Key CurrentKey(const UIRect& rect, float scale) const;
    TextStyle Style(int pixelSize) const;
    float CanvasScale() const;
    void EnsureLayout(const UIRect& rect, float scale);
    void Rasterise();
    void AddQuads(UIMesh& mesh, const UIRect& rect, float scale, glm::vec2 offset,
                  const std::optional<glm::vec4>& colour) const;
    // The text's colour as drawn (alpha aside): the composited picture holds it.
    glm::vec3 TextColour() const;
    // The composited picture for the current layout, made when out of date; false when it cannot be.
    bool Composite(float scale);

    std::string m_text;
    float m_fontSize = 32.0f;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
    float m_lineSpacing = 1.0f;
    bool m_richText = true;
    bool m_bold = false;
    bool m_bestFit = false;
    float m_minSize = 10.0f;
    float m_maxSize = 40.0f;
    std::optional<Effect> m_outline;
    std::optional<Effect> m_shadow;
    std::string m_language;

    std::optional<Key> m_key;
    TextLayoutResult m_layout;
    std::vector<TextRaster> m_rasters;  // one per run; texture null where nothing could be drawn
    unsigned m_generation = 0;
    bool m_rasterPending = false;  // laid out before there was a renderer to rasterise with
    float m_shownSize = 0.0f;
    unsigned m_layoutCount = 0;

    // The composited picture: what it was made from, and where its top-left pixel lies from the block's.
    std::shared_ptr<Texture> m_picture;
    glm::ivec2 m_pictureOrigin{0};
    glm::vec3 m_pictureColour{-1.0f};
    unsigned m_pictureLayout = 0;
    unsigned m_pictureGeneration = 0;
    float m_pictureScale = 0.0f;
    std::optional<Effect> m_pictureOutline;
    std::optional<Effect> m_pictureShadow;
    bool m_compositeSetting = true;
};

}  // namespace eng
