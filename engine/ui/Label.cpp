#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Label)

namespace {

int PixelSize(float units, float scale) { return std::max(1, static_cast<int>(std::lround(units * scale))); }

std::optional<Label::Effect> ReadEffect(const nlohmann::json& s, const char* key, const char* offsetKey,
                                        glm::vec2 defaultOffset)
{
    const auto it = s.find(key);
    if (it == s.end() || !it->is_object() || !it->value("enabled", true)) {
        return std::nullopt;
    }
    Label::Effect e;
    e.colour = UIJson::Colour(*it, "color", e.colour);
    e.offset = UIJson::Vec2(*it, offsetKey, defaultOffset);
    return e;
}

}  // namespace

void Label::Load(const nlohmann::json& s)
{
    Graphic::Load(s);
    m_text = UIJson::String(s, "text", m_text);
    m_fontSize = std::max(1.0f, UIJson::Float(s, "fontSize", m_fontSize));
    m_alignment = UIJson::Enum(s, "alignment", TextAnchorNames(), m_alignment);
    m_wrap = UIJson::Bool(s, "wrap", m_wrap);
    m_lineSpacing = UIJson::Float(s, "lineSpacing", m_lineSpacing);
    m_richText = UIJson::Bool(s, "richText", m_richText);
    m_bold = UIJson::Bool(s, "bold", m_bold);
    m_bestFit = UIJson::Bool(s, "bestFit", m_bestFit);
    m_minSize = std::max(1.0f, UIJson::Float(s, "minSize", m_minSize));
    m_maxSize = std::max(m_minSize, UIJson::Float(s, "maxSize", std::max(m_minSize, m_fontSize)));
    m_outline = ReadEffect(s, "outline", "distance", {1.0f, 1.0f});
    m_shadow = ReadEffect(s, "shadow", "offset", {1.0f, -1.0f});
    m_language = UIJson::String(s, "language", m_language);
}

void Label::SetLanguage(std::string_view code)
{
    if (code != m_language) {
        m_language.assign(code);
        SetVerticesDirty();
    }
}

TextStyle Label::Style(int pixelSize) const
{
    TextStyle style;
    style.pixelSize = pixelSize;
    style.bold = m_bold;
    style.lineSpacing = m_lineSpacing;
    style.richText = m_richText;
    style.primaryFace = m_language.empty() ? -1 : FontLibrary::FaceForLanguage(m_language);
    return style;
}

void Label::SetText(std::string_view text)
{
    if (text != m_text) {
        m_text.assign(text);
        SetVerticesDirty();
    }
}

void Label::SetFontSize(float size)
{
    size = std::max(1.0f, size);
    if (size != m_fontSize) {
        m_fontSize = size;
        SetVerticesDirty();
    }
}

void Label::SetAlignment(TextAnchor alignment)
{
    if (alignment != m_alignment) {
        m_alignment = alignment;
        SetVerticesDirty();
    }
}

void Label::SetWrap(bool wrap)
{
    m_wrap = wrap;
    SetVerticesDirty();
}

void Label::SetLineSpacing(float spacing)
{
    m_lineSpacing = spacing;
    SetVerticesDirty();
}

void Label::SetRichText(bool rich)
{
    m_richText = rich;
    SetVerticesDirty();
}

void Label::SetBold(bool bold)
{
    m_bold = bold;
    SetVerticesDirty();
}

void Label::SetBestFit(bool bestFit, float minSize, float maxSize)
{
    m_bestFit = bestFit;
    m_minSize = std::max(1.0f, minSize);
    m_maxSize = std::max(m_minSize, maxSize);
    SetVerticesDirty();
}

void Label::SetOutline(std::optional<Effect> outline)
{
    m_outline = outline;
    SetVerticesDirty();
}

void Label::SetShadow(std::optional<Effect> shadow)
{
    m_shadow = shadow;
    SetVerticesDirty();
}

float Label::CanvasScale() const
{
    const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

Label::Key Label::CurrentKey(const UIRect& rect, float scale) const
{
    Key k;
    k.text = m_text;
    k.fontSize = m_fontSize;
    k.scale = scale;
    k.wrapWidth = m_wrap ? rect.width : -1.0f;
    k.fitHeight = m_bestFit ? rect.height : -1.0f;
    k.fitWidth = m_bestFit && !m_wrap ? rect.width : -1.0f;
    k.lineSpacing = m_lineSpacing;
    k.bold = m_bold;
    k.rich = m_richText;
    k.bestFit = m_bestFit;
    k.minSize = m_minSize;
    k.maxSize = m_maxSize;
    k.fontVersion = m_language.empty() ? FontLibrary::Version() : 0;
    k.face = m_language.empty() ? FontLibrary::PrimaryFace() : FontLibrary::FaceForLanguage(m_language);
    return k;
}

bool Label::MeshOutOfDate(float /*canvasScale*/) const
{
    return m_generation != TextAtlas::Generation() || !m_key || (m_rasterPending && Renderer::IsReady()) ||
           (m_language.empty() && m_key->fontVersion != FontLibrary::Version());
}

void Label::EnsureLayout(const UIRect& rect, float scale)
{
    Key key = CurrentKey(rect, scale);
    if (m_key && *m_key == key) {
        if (m_generation != TextAtlas::Generation() || m_rasterPending) {
            Rasterise();
        }
        return;
    }
    TextStyle style = Style(0);
    style.wrapWidth = key.wrapWidth >= 0.0f ? key.wrapWidth * scale : -1.0f;
    float size = m_fontSize;
    if (m_bestFit) {
        // The largest pixel size that fits, between the two limits.
        int lo = PixelSize(m_minSize, scale);
        int hi = std::max(lo, PixelSize(m_maxSize, scale));
        auto fits = [&](int px) {
            style.pixelSize = px;
            TextLayout::Build(m_text, style, m_layout);
            return m_layout.height <= rect.height * scale + 0.5f &&
                   (m_wrap || m_layout.width <= rect.width * scale + 0.5f);
        };
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fits(mid)) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        style.pixelSize = lo;
        size = static_cast<float>(lo) / scale;
    } else {
        style.pixelSize = PixelSize(m_fontSize, scale);
    }
    if (!TextLayout::Build(m_text, style, m_layout) && !m_text.empty()) {
        static bool reported = false;
        if (!reported) {
            spdlog::error("Label {}: no font to draw \"{}\" with", name(), m_text);
            reported = true;
        }
    }
    m_shownSize = size;
    m_key = std::move(key);
    ++m_layoutCount;
    Rasterise();
}

void Label::Rasterise()
{
    // A full atlas starts over while the runs are made; then they are made again on the fresh pages.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const unsigned generation = TextAtlas::Generation();
        m_rasters.clear();
        for (const TextRun& run : m_layout.runs) {
            const TextRaster* r = TextAtlas::Get(run.face, m_bold, m_layout.pixelSize, run.script, run.text);
            m_rasters.push_back(r ? *r : TextRaster{});
        }
        m_generation = TextAtlas::Generation();
        m_rasterPending = !Renderer::IsReady() && !m_layout.runs.empty();
        if (m_generation == generation) {
            return;
        }
    }
}

const TextLayoutResult& Label::Layout()
{
    const RectTransform* rt = rectTransform();
    EnsureLayout(rt ? rt->rect() : UIRect{}, CanvasScale());
    return m_layout;
}

float Label::shownFontSize()
{
    Layout();
    return m_shownSize;
}

glm::vec2 Label::PreferredSize()
{
    const float scale = CanvasScale();
    const TextStyle style = Style(PixelSize(m_fontSize, scale));
    TextLayoutResult result;
    TextLayout::Build(m_text, style, result);
    return glm::vec2(result.width, result.height) / scale;
}

void Label::AddQuads(UIMesh& mesh, const UIRect& rect, float scale, glm::vec2 offset,
                     const std::optional<glm::vec4>& colour) const
{
    const glm::vec2 align = AnchorFactor(m_alignment);
    const float blockHeight = m_layout.height / scale;
    const float top = rect.yMax() - (rect.height - blockHeight) * align.y;
    for (const TextLine& line : m_layout.lines) {
        const float left = rect.x + (rect.width - line.width / scale) * align.x;
        for (int i = line.firstRun; i < line.firstRun + line.runCount; ++i) {
            const TextRaster& r = m_rasters[static_cast<std::size_t>(i)];
            if (!r.texture) {
                continue;
            }
            const TextRun& run = m_layout.runs[static_cast<std::size_t>(i)];
            const float w = static_cast<float>(r.rect.w) / scale;
            const float h = static_cast<float>(r.rect.h) / scale;
            const float x = left + run.x / scale + offset.x;
            const float yTop = top - (line.baseline - static_cast<float>(r.ascent)) / scale + offset.y;
            mesh.UseTexture(r.texture, true);
            const float iw = 1.0f / static_cast<float>(std::max(1, r.texture->Width()));
            const float ih = 1.0f / static_cast<float>(std::max(1, r.texture->Height()));
            const glm::vec4 uv{static_cast<float>(r.rect.x) * iw, static_cast<float>(r.rect.y) * ih,
                               static_cast<float>(r.rect.x + r.rect.w) * iw, static_cast<float>(r.rect.y + r.rect.h) * ih};
            if (colour) {
                mesh.AddQuad(UIRect{x, yTop - h, w, h}, uv, *colour, 0.0f);
            } else if (run.explicitColour) {
                mesh.AddQuad(UIRect{x, yTop - h, w, h}, uv, run.colour, 0.0f);
            } else {
                mesh.AddQuad(UIRect{x, yTop - h, w, h}, uv, glm::vec4(1.0f), 1.0f);
            }
        }
    }
}

void Label::PopulateMesh(UIMesh& mesh, const UIRect& rect, float scale)
{
    EnsureLayout(rect, scale);
    if (m_shadow) {
        AddQuads(mesh, rect, scale, m_shadow->offset, m_shadow->colour);
    }
    if (m_outline) {
        const glm::vec2 d = m_outline->offset;
        static constexpr glm::vec2 DIRS[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (const glm::vec2 dir : DIRS) {
            AddQuads(mesh, rect, scale, dir * d, m_outline->colour);
        }
    }
    AddQuads(mesh, rect, scale, {0.0f, 0.0f}, std::nullopt);
}

}  // namespace eng
