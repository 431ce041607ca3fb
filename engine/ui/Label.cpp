/*
 * Turns the label's text into quads through cached stages: a layout, glyph rasters from the shared
 * atlas and, for text with an outline or shadow, one composited picture. Instance setters store a
 * value and mark the vertices dirty; PopulateMesh later calls EnsureLayout, which lays out again
 * only when a Key of the layout inputs has changed. AddQuads and Composite both read m_layout and
 * m_rasters, which match by run index, so EnsureLayout must come before either. MeshOutOfDate
 * catches changes that reach the label through no setter of its own, such as an atlas restart or a
 * new font version.
 */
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
#include "engine/world/Colors.h"

namespace eng {

ENG_REGISTER_COMPONENT(Label)

namespace {

// Rounds to the nearest pixel but never below 1, so a tiny canvas scale still yields a usable
// size: 32 units at scale 1.5 give 48, 0.3 units at scale 1 give 1 instead of 0.
int PixelSize(float units, float scale) { return std::max(1, static_cast<int>(std::lround(units * scale))); }

// Shared by all labels. Each one keeps the value it was last meshed with in m_compositeSetting, so
// a flip reaches them through MeshOutOfDate.
bool g_labelComposite = true;

// The eight directions an outline's copies lie in, in the order they are drawn.
constexpr glm::vec2 LABEL_OUTLINE_DIRS[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// A layer of the composited picture: the text's coverage at a pixel offset, in one colour (straight alpha).
struct LabelLayer {
    // In picture pixels with y downwards, unlike Effect::offset, which is in canvas units with y
    // upwards.
    glm::ivec2 offset{0};
    glm::vec4 colour{1.0f};
    bool textColours = false;  // the runs' own colours where they bring them
};

// A missing key, a value that is not an object and "enabled": false all give no effect; an object
// without "enabled" counts as switched on.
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
    // Needs m_minSize and m_fontSize read first. Without a maxSize setting the limit is the font
    // size, not the member's earlier value: fontSize 32 and minSize 10 give 32.
    m_maxSize = std::max(m_minSize, UIJson::Float(s, "maxSize", std::max(m_minSize, m_fontSize)));
    // Unlike the settings above, a missing outline or shadow does not keep the current one but
    // removes it.
    m_outline = ReadEffect(s, "outline", "distance", {1.0f, 1.0f});
    m_shadow = ReadEffect(s, "shadow", "offset", {1.0f, -1.0f});
    m_language = UIJson::String(s, "language", m_language);
}

void Label::SetCompositedEffects(bool enabled) { g_labelComposite = enabled; }

void Label::SetLanguage(std::string_view code)
{
    if (code != m_language) {
        m_language.assign(code);
        SetVerticesDirty();
    }
}

// Leaves wrapWidth at its default: EnsureLayout fills it in, while PreferredSize relies on it
// staying unset.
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

// Marks the vertices dirty even when the value is the same; the Key comparison in EnsureLayout
// still spares a new layout then.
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

// The maximum is held against the minimum just stored, so the order matters: 20 and 12 become 20
// and 20, and the search in EnsureLayout never gets an empty range.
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

// Rectangle sizes that cannot affect the layout are stored as -1, so resizing a label that neither
// wraps nor fits keeps its layout. Colours and effects are left out because they do not move
// glyphs.
Label::Key Label::CurrentKey(const UIRect& rect, float scale) const
{
    Key k;
    k.text = m_text;
    k.fontSize = m_fontSize;
    k.scale = scale;
    k.wrapWidth = m_wrap ? rect.width : -1.0f;
    k.fitHeight = m_bestFit ? rect.height : -1.0f;
    // With wrapping on, wrapWidth already carries the width, so it is needed here only for
    // unwrapped best fit.
    k.fitWidth = m_bestFit && !m_wrap ? rect.width : -1.0f;
    k.lineSpacing = m_lineSpacing;
    k.bold = m_bold;
    k.rich = m_richText;
    k.bestFit = m_bestFit;
    k.minSize = m_minSize;
    k.maxSize = m_maxSize;
    // A label with its own language stores 0, so a font version change alone does not lay it out
    // again.
    k.fontVersion = m_language.empty() ? FontLibrary::Version() : 0;
    k.face = m_language.empty() ? FontLibrary::PrimaryFace() : FontLibrary::FaceForLanguage(m_language);
    return k;
}

// No key means the label was never laid out. Pending rasters are worth another try once the
// renderer is ready. The colour matters only while a picture exists, since that has the colour
// baked in.
bool Label::MeshOutOfDate(float /*canvasScale*/) const
{
    return m_generation != TextAtlas::Generation() || !m_key || (m_rasterPending && Renderer::IsReady()) ||
           (m_language.empty() && m_key->fontVersion != FontLibrary::Version()) ||
           (m_picture && TextColour() != m_pictureColour) || m_compositeSetting != g_labelComposite;
}

// Dropping the alpha is what lets a label fade without its picture being made again.
glm::vec3 Label::TextColour() const { return glm::vec3(color() * tint()); }

void Label::EnsureLayout(const UIRect& rect, float scale)
{
    Key key = CurrentKey(rect, scale);
    if (m_key && *m_key == key) {
        // The layout still holds, but the rasters may point into atlas pages that have been
        // restarted, or were asked for before the renderer was ready.
        if (m_generation != TextAtlas::Generation() || m_rasterPending) {
            Rasterise();
        }
        return;
    }
    TextStyle style = Style(0);
    // The layout works in pixels while the key holds canvas units; a negative width means no
    // wrapping and is passed on as -1.
    style.wrapWidth = key.wrapWidth >= 0.0f ? key.wrapWidth * scale : -1.0f;
    float size = m_fontSize;
    if (m_bestFit) {
        // The largest pixel size that fits, between the two limits.
        int lo = PixelSize(m_minSize, scale);
        int hi = std::max(lo, PixelSize(m_maxSize, scale));
        // Each trial overwrites m_layout, which serves as scratch space here. The half pixel of
        // slack keeps rounding from rejecting a size that just fits.
        auto fits = [&](int px) {
            style.pixelSize = px;
            TextLayout::Build(m_text, style, m_layout);
            return m_layout.height <= rect.height * scale + 0.5f &&
                   (m_wrap || m_layout.width <= rect.width * scale + 0.5f);
        };
        while (lo < hi) {
            // Rounding up guarantees progress: with lo 10 and hi 11 the middle is 11, whereas
            // rounding down would give 10 and "lo = mid" would loop forever. From 10 to 40 the
            // first trial is 25; if it fits, the next is 33. When nothing fits, lo stays at the
            // minimum and the text overflows.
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
    // Needed after a best fit too, because the last trial may have been a size other than the
    // chosen one. Empty text is no error, and the static flag limits the message to once for all
    // labels.
    if (!TextLayout::Build(m_text, style, m_layout) && !m_text.empty()) {
        static bool reported = false;
        if (!reported) {
            spdlog::error("Label {}: no font to draw \"{}\" with", name(), m_text);
            reported = true;
        }
    }
    m_shownSize = size;
    m_key = std::move(key);
    // Composite compares this count to learn that its picture shows an older layout, so each new
    // layout must raise it.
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
            // A run that could not be drawn still gets an empty entry, which keeps m_rasters in
            // step with m_layout.runs.
            m_rasters.push_back(r ? *r : TextRaster{});
        }
        m_generation = TextAtlas::Generation();
        // Asks for another try later; a label without runs has nothing to wait for.
        m_rasterPending = !Renderer::IsReady() && !m_layout.runs.empty();
        if (m_generation == generation) {
            return;
        }
    }
}

// Brings the layout up to date first, with an empty rectangle if there is no RectTransform. The
// reference is to the label's own cache, which a later layout overwrites.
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

// Builds into a local result so the cached layout and its rasters stay untouched. It measures at
// m_fontSize even when best fit would choose another size.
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
    // The factor shares out the spare height from the top: with yMax 100, height 100, a block of
    // 40 and a factor of 0.5, the top lies at 70. Text taller than the rectangle makes the spare
    // height negative and spills over.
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
            // The baseline is counted in pixels down from the block's top, so baseline less ascent
            // is the raster's top edge; it is subtracted because canvas y grows upwards.
            const float yTop = top - (line.baseline - static_cast<float>(r.ascent)) / scale + offset.y;
            mesh.UseTexture(r.texture, true);
            const float iw = 1.0f / static_cast<float>(std::max(1, r.texture->Width()));
            const float ih = 1.0f / static_cast<float>(std::max(1, r.texture->Height()));
            const glm::vec4 uv{static_cast<float>(r.rect.x) * iw, static_cast<float>(r.rect.y) * ih,
                               static_cast<float>(r.rect.x + r.rect.w) * iw, static_cast<float>(r.rect.y + r.rect.h) * ih};
            // A given colour overrides the runs' own, so shadow and outline copies stay in one
            // colour even under <color> spans. Plain runs are white and pass 1 as the last
            // argument, where fixed colours pass 0 and take only the element's alpha.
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

// Blends the layers on the CPU and uploads the result as one texture. Returning false is no error
// for the caller: PopulateMesh then draws separate copies. The layout is compared by its count,
// not by its contents.
bool Label::Composite(float scale)
{
    const glm::vec3 colour = TextColour();
    if (m_picture && m_pictureLayout == m_layoutCount && m_pictureColour == colour && m_pictureScale == scale &&
        m_pictureOutline == m_outline && m_pictureShadow == m_shadow && m_pictureGeneration == FontLibrary::Version()) {
        return true;
    }
    // Dropped before anything can fail, so a false return leaves no outdated picture behind.
    m_picture.reset();
    if (m_layout.runs.empty() || !Renderer::IsReady()) {
        return false;
    }
    // Drawn bottom first, as the copies were: the shadow, the outline's eight, the text.
    std::vector<LabelLayer> layers;
    auto pixels = [scale](glm::vec2 units) {
        // Canvas y grows upwards, picture rows downwards.
        return glm::ivec2(static_cast<int>(std::lround(units.x * scale)), static_cast<int>(std::lround(-units.y * scale)));
    };
    if (m_shadow) {
        // An offset of (1, -1) at scale 2 becomes (2, 2): two pixels right and two down.
        layers.push_back({pixels(m_shadow->offset), m_shadow->colour, false});
    }
    if (m_outline) {
        for (const glm::vec2 dir : LABEL_OUTLINE_DIRS) {
            layers.push_back({pixels(dir * m_outline->offset), m_outline->colour, false});
        }
    }
    // Only this layer lets runs use their explicit colours.
    layers.push_back({{0, 0}, glm::vec4(colour, 1.0f), true});

    // Each run's coverage and where it lies from the block's top-left pixel.
    struct Placed {
        SurfacePtr pixels;
        glm::ivec2 at{0};
        glm::vec4 colour{1.0f};
        bool explicitColour = false;
    };
    std::vector<Placed> placed;
    const float alignX = AnchorFactor(m_alignment).x;
    glm::ivec2 lo{0}, hi{0};
    bool any = false;
    for (const TextLine& line : m_layout.lines) {
        // Aligned within the block, which PopulateMesh then aligns within the rectangle; the two
        // steps add up to AddQuads' single one. At scale 1, a rectangle of 200, block of 100, line
        // of 60 and factor 0.5 give 50 + 20, the same as (200 - 60) * 0.5.
        const float left = (m_layout.width - line.width) * alignX;
        for (int i = line.firstRun; i < line.firstRun + line.runCount; ++i) {
            const TextRun& run = m_layout.runs[static_cast<std::size_t>(i)];
            const TextRaster& r = m_rasters[static_cast<std::size_t>(i)];
            if (!r.texture) {
                continue;
            }
            SurfacePtr glyphs = TextAtlas::Rasterise(run.face, m_bold, m_layout.pixelSize, run.script, run.text);
            // One missing run gives up the whole picture, so a label is never composited with part
            // of its text left out.
            if (!glyphs) {
                return false;
            }
            SDL_Surface* rgba = glyphs.get();
            SurfacePtr converted;
            // The blending below reads each pixel as a 32-bit word with alpha in the top byte,
            // which holds only for this format.
            if (rgba->format->format != SDL_PIXELFORMAT_ARGB8888) {
                converted.reset(SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0));
                if (!converted) {
                    return false;
                }
                // This releases the surface rgba points to, so rgba must not be used after it.
                glyphs = std::move(converted);
            }
            const glm::ivec2 at(static_cast<int>(std::lround(left + run.x)),
                                static_cast<int>(std::lround(line.baseline - static_cast<float>(r.ascent))));
            const glm::ivec2 size(glyphs->w, glyphs->h);
            for (const LabelLayer& layer : layers) {
                const glm::ivec2 a = at + layer.offset;
                // The bounds cover every layer's copy, so a far shadow is not cut off. The first
                // box sets them outright; otherwise the initial zeros would count as part of the
                // picture.
                lo = any ? glm::min(lo, a) : a;
                hi = any ? glm::max(hi, a + size) : a + size;
                any = true;
            }
            placed.push_back({std::move(glyphs), at, run.colour, run.explicitColour});
        }
    }
    if (!any) {
        return false;
    }
    // A transparent pixel round the picture, so a stretched draw filters towards nothing.
    constexpr int PAD = 1;
    // A 20 by 10 run at (0, 0) with a shadow at (2, 2) spans (0, 0) to (22, 12); padded, it runs
    // from (-1, -1) to (23, 13), a picture of 24 by 14.
    lo -= PAD;
    hi += PAD;
    const int w = hi.x - lo.x;
    const int h = hi.y - lo.y;
    // Premultiplied colour and alpha per pixel, blended layer over layer.
    std::vector<glm::vec4> sum(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), glm::vec4(0.0f));
    // Layers must be the outer loop: with runs outside, a later run's shadow would be painted over
    // an earlier run's text.
    for (const LabelLayer& layer : layers) {
        for (const Placed& p : placed) {
            const glm::vec4 c = layer.textColours && p.explicitColour ? p.colour : layer.colour;
            // Subtracting lo makes the position relative to the picture; as lo is the padded
            // minimum over all copies, the indices below stay inside sum.
            const glm::ivec2 at = p.at + layer.offset - lo;
            const SDL_Surface* g = p.pixels.get();
            for (int y = 0; y < g->h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(g->pixels) + y * g->pitch);
                glm::vec4* out = &sum[static_cast<std::size_t>(at.y + y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(at.x)];
                for (int x = 0; x < g->w; ++x) {
                    const float a = static_cast<float>(row[x] >> 24) / 255.0f * c.w;
                    if (a > 0.0f) {
                        // Source-over with premultiplied colour. White text at coverage 0.5 over a
                        // black shadow of alpha 0.5 gives alpha 0.5 + 0.5 * 0.5 = 0.75 and colour
                        // 0.5, which becomes 0.5 / 0.75 = 0.67 once made straight below.
                        out[x] = glm::vec4(glm::vec3(c) * a, a) + out[x] * (1.0f - a);
                    }
                }
            }
        }
    }
    const SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w; ++x) {
            const glm::vec4 p = sum[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            auto channel = [](float v) { return static_cast<Uint32>(Colors::Byte(v)); };
            const Uint32 a = channel(p.w);
            // Straight colour; a clear pixel keeps white, as the atlas does, so filtering leans towards nothing.
            const glm::vec3 c = a > 0 ? glm::vec3(p) / p.w : glm::vec3(1.0f);
            row[x] = a << 24 | channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
        }
    }
    m_picture = Texture::FromSurface(picture.get(), "label " + name(), true);
    if (!m_picture) {
        return false;
    }
    // Recorded only after success, as these values decide whether the next call may reuse the
    // picture. The origin is often negative, because of the padding and of copies that reach left
    // of or above the text.
    m_pictureOrigin = lo;
    m_pictureColour = colour;
    m_pictureLayout = m_layoutCount;
    m_pictureScale = scale;
    m_pictureOutline = m_outline;
    m_pictureShadow = m_shadow;
    m_pictureGeneration = FontLibrary::Version();
    return true;
}

void Label::PopulateMesh(UIMesh& mesh, const UIRect& rect, float scale)
{
    EnsureLayout(rect, scale);
    // Stored whichever way the label is drawn, or MeshOutOfDate would keep reporting a change
    // after the switch is flipped.
    m_compositeSetting = g_labelComposite;
    if (g_labelComposite && (m_shadow || m_outline) && Composite(scale)) {
        const glm::vec2 align = AnchorFactor(m_alignment);
        const float left = rect.x + (rect.width - m_layout.width / scale) * align.x;
        const float top = rect.yMax() - (rect.height - m_layout.height / scale) * align.y;
        const float w = static_cast<float>(m_picture->Width()) / scale;
        const float h = static_cast<float>(m_picture->Height()) / scale;
        const float x = left + static_cast<float>(m_pictureOrigin.x) / scale;
        // Picture rows run downwards, so an origin of -1 raises the top edge by one pixel.
        const float yTop = top - static_cast<float>(m_pictureOrigin.y) / scale;
        mesh.UseTexture(m_picture.get(), true);
        // Its colours are in the picture; only the alpha applies.
        mesh.AddQuad(UIRect{x, yTop - h, w, h}, {0.0f, 0.0f, 1.0f, 1.0f}, glm::vec4(1.0f), 0.0f);
        return;
    }
    // Also makes composited() false and ends the colour check in MeshOutOfDate, which applies only
    // to a picture.
    m_picture.reset();
    if (m_shadow) {
        AddQuads(mesh, rect, scale, m_shadow->offset, m_shadow->colour);
    }
    if (m_outline) {
        const glm::vec2 d = m_outline->offset;
        for (const glm::vec2 dir : LABEL_OUTLINE_DIRS) {
            // The offset serves as a distance per axis: (2, 1) in direction (-1, 1) puts the copy
            // at (-2, 1).
            AddQuads(mesh, rect, scale, dir * d, m_outline->colour);
        }
    }
    AddQuads(mesh, rect, scale, {0.0f, 0.0f}, std::nullopt);
}

}  // namespace eng
