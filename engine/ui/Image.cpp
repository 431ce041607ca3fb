#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Image)

namespace {

// A piece of the picture. Neighbouring pieces share their edge coordinates exactly, so the drawing snaps
// both to the same pixel and no seam opens between them.
struct Quad {
    glm::vec2 lo;  // lower-left corner
    glm::vec2 hi;  // upper-right corner
    glm::vec4 uv;  // left, top, right, bottom
};

// More pieces than this and a tiled picture's tiles grow instead (a tiny sprite over a large rectangle).
constexpr int MAX_TILES = 1024;

// The part of a quad inside [lo, hi], its texture coordinates cut to match.
void AddClipped(UIMesh& mesh, const Quad& q, glm::vec2 lo, glm::vec2 hi)
{
    const glm::vec2 a = glm::max(q.lo, lo);
    const glm::vec2 b = glm::min(q.hi, hi);
    if (b.x <= a.x || b.y <= a.y) {
        return;
    }
    const glm::vec2 size = q.hi - q.lo;
    auto u = [&](float x) { return size.x > 0 ? q.uv.x + (q.uv.z - q.uv.x) * (x - q.lo.x) / size.x : q.uv.x; };
    // v grows downwards while y grows upwards.
    auto v = [&](float y) { return size.y > 0 ? q.uv.w + (q.uv.y - q.uv.w) * (y - q.lo.y) / size.y : q.uv.w; };
    mesh.AddQuad(a, b, {u(a.x), v(b.y), u(b.x), v(a.y)});
}

// The nine-slice grid: edges in the rectangle and in the texture. Borders wider than the rectangle shrink.
struct SliceGrid {
    float xs[4];
    float ys[4];  // bottom to top
    float us[4];
    float vs[4];  // bottom to top (v falls)
};

SliceGrid SliceGridOf(const Sprite& sprite, const UIRect& r, float ppu)
{
    const SpriteBorder& b = sprite.border();
    float left = b.left / ppu;
    float right = b.right / ppu;
    float top = b.top / ppu;
    float bottom = b.bottom / ppu;
    if (left + right > r.width && left + right > 0.0f) {
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > r.height && top + bottom > 0.0f) {
        const float k = r.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const glm::vec2 px = sprite.size();
    return SliceGrid{{r.x, r.x + left, r.xMax() - right, r.xMax()},
                     {r.y, r.y + bottom, r.yMax() - top, r.yMax()},
                     {sprite.UV(0, 0).x, sprite.UV(b.left, 0).x, sprite.UV(px.x - b.right, 0).x, sprite.UV(px.x, 0).x},
                     // Bottom of the rectangle is the bottom of the picture (the largest v).
                     {sprite.UV(0, px.y).y, sprite.UV(0, px.y - b.bottom).y, sprite.UV(0, b.top).y, sprite.UV(0, 0).y}};
}

// One region repeated every `step` along each axis where the step is positive (else stretched); the last
// tile shows the part of the picture that fits. Tile edges are worked out once from the region's corner.
void AddTiles(std::vector<Quad>& out, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec2 step)
{
    const glm::vec2 size = hi - lo;
    int nx = step.x > 0.0f ? std::max(1, static_cast<int>(std::ceil(size.x / step.x - 1e-4f))) : 1;
    int ny = step.y > 0.0f ? std::max(1, static_cast<int>(std::ceil(size.y / step.y - 1e-4f))) : 1;
    while (nx * ny > MAX_TILES) {
        if (nx >= ny) {
            step.x *= 2.0f;
            nx = (nx + 1) / 2;
        } else {
            step.y *= 2.0f;
            ny = (ny + 1) / 2;
        }
    }
    for (int j = 0; j < ny; ++j) {
        const float y0 = step.y > 0.0f ? lo.y + static_cast<float>(j) * step.y : lo.y;
        const float y1 = j + 1 < ny ? lo.y + static_cast<float>(j + 1) * step.y : hi.y;
        const float fy = step.y > 0.0f ? (y1 - y0) / step.y : 1.0f;
        for (int i = 0; i < nx; ++i) {
            const float x0 = step.x > 0.0f ? lo.x + static_cast<float>(i) * step.x : lo.x;
            const float x1 = i + 1 < nx ? lo.x + static_cast<float>(i + 1) * step.x : hi.x;
            const float fx = step.x > 0.0f ? (x1 - x0) / step.x : 1.0f;
            out.push_back(Quad{{x0, y0}, {x1, y1}, {uv.x, uv.w + (uv.y - uv.w) * fy, uv.x + (uv.z - uv.x) * fx, uv.w}});
        }
    }
}

// Nine pieces (fewer when a border is zero or the centre is left out); tiled, the centre and the edges
// repeat at the sprite's own size instead of stretching.
void SlicedQuads(const Sprite& sprite, const UIRect& r, float ppu, bool fillCenter, bool tiled, std::vector<Quad>& out)
{
    const SliceGrid g = SliceGridOf(sprite, r, ppu);
    const SpriteBorder& b = sprite.border();
    const glm::vec2 tile = (sprite.size() - glm::vec2(b.left + b.right, b.top + b.bottom)) / ppu;
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            if (!fillCenter && ix == 1 && iy == 1) {
                continue;
            }
            const glm::vec2 lo{g.xs[ix], g.ys[iy]};
            const glm::vec2 hi{g.xs[ix + 1], g.ys[iy + 1]};
            if (hi.x <= lo.x || hi.y <= lo.y) {
                continue;
            }
            const glm::vec4 uv{g.us[ix], g.vs[iy + 1], g.us[ix + 1], g.vs[iy]};
            const glm::vec2 step{tiled && ix == 1 ? tile.x : 0.0f, tiled && iy == 1 ? tile.y : 0.0f};
            AddTiles(out, lo, hi, uv, step);
        }
    }
}

// Where a ray from the centre of the square [-1, 1]^2 at this angle leaves it.
glm::vec2 SquareEdge(float degrees)
{
    const float rad = glm::radians(degrees);
    const glm::vec2 d{std::cos(rad), std::sin(rad)};
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return d / m;
}

float Wrap360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

void AddRadial(UIMesh& mesh, const UIRect& r, glm::vec4 uv, float amount, int origin, bool clockwise)
{
    static constexpr float START[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float start = START[std::clamp(origin, 0, 3)];
    const float sweep = amount * 360.0f;
    const float sign = clockwise ? -1.0f : 1.0f;

    // The outline: the start edge point, the corners passed on the way, the end edge point.
    std::array<float, 6> angles{};
    int count = 0;
    angles[static_cast<std::size_t>(count++)] = start;
    std::array<float, 4> corners{};
    int cornerCount = 0;
    for (const float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        const float offset = Wrap360(sign * (corner - start));
        if (offset > 0.0f && offset < sweep) {
            corners[static_cast<std::size_t>(cornerCount++)] = offset;
        }
    }
    // Few enough for an insertion sort (std::sort trips a false array-bounds warning here).
    for (int i = 1; i < cornerCount; ++i) {
        for (int j = i; j > 0 && corners[static_cast<std::size_t>(j)] < corners[static_cast<std::size_t>(j - 1)]; --j) {
            std::swap(corners[static_cast<std::size_t>(j)], corners[static_cast<std::size_t>(j - 1)]);
        }
    }
    for (int i = 0; i < cornerCount; ++i) {
        angles[static_cast<std::size_t>(count++)] = start + sign * corners[static_cast<std::size_t>(i)];
    }
    angles[static_cast<std::size_t>(count++)] = start + sign * sweep;

    const glm::vec2 c = r.center();
    const glm::vec2 half = r.size() * 0.5f;
    auto vertexAt = [&](glm::vec2 n) {
        const glm::vec2 t = (n + 1.0f) * 0.5f;  // 0..1 from the lower-left corner
        return UIVertex{c + n * half, {uv.x + (uv.z - uv.x) * t.x, uv.w + (uv.y - uv.w) * t.y}, glm::vec4(1.0f), 1.0f};
    };
    const int centre = mesh.AddVertex(vertexAt({0.0f, 0.0f}));
    int previous = mesh.AddVertex(vertexAt(SquareEdge(angles[0])));
    for (int i = 1; i < count; ++i) {
        const int next = mesh.AddVertex(vertexAt(SquareEdge(angles[static_cast<std::size_t>(i)])));
        mesh.AddTriangle(centre, previous, next);
        previous = next;
    }
}

}  // namespace

void Image::Load(const nlohmann::json& s)
{
    Graphic::Load(s);
    if (const auto it = s.find("sprite"); it != s.end() && it->is_string()) {
        m_spriteName = it->get<std::string>();
    }
    m_type = UIJson::Enum(
        s, "imageType",
        {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Tiled", Type::Tiled}, {"Filled", Type::Filled}}, m_type);
    m_fillMethod = UIJson::Enum(s, "fillMethod",
                                {{"Horizontal", FillMethod::Horizontal},
                                 {"Vertical", FillMethod::Vertical},
                                 {"Radial360", FillMethod::Radial360}},
                                m_fillMethod);
    if (const auto it = s.find("fillOrigin"); it != s.end()) {
        if (it->is_number()) {
            m_fillOrigin = it->get<int>();
        } else if (it->is_string()) {
            static constexpr std::pair<std::string_view, int> NAMES[] = {
                {"Left", 0}, {"Right", 1}, {"Bottom", 0}, {"Top", 1}};
            static constexpr std::pair<std::string_view, int> RADIAL[] = {
                {"Bottom", 0}, {"Right", 1}, {"Top", 2}, {"Left", 3}};
            const std::string name = it->get<std::string>();
            using Names = std::span<const std::pair<std::string_view, int>>;
            for (const auto& [n, v] : m_fillMethod == FillMethod::Radial360 ? Names(RADIAL) : Names(NAMES)) {
                if (UIJson::EqualsIgnoreCase(n, name)) {
                    m_fillOrigin = v;
                }
            }
        }
    }
    SetFillAmount(UIJson::Float(s, "fillAmount", m_fillAmount));
    m_fillClockwise = UIJson::Bool(s, "fillClockwise", m_fillClockwise);
    m_preserveAspect = UIJson::Bool(s, "preserveAspect", m_preserveAspect);
    m_fillCenter = UIJson::Bool(s, "fillCenter", m_fillCenter);
    m_slicedFill = UIJson::Bool(s, "slicedFill", m_slicedFill);
    m_pixelsPerUnit = std::max(0.01f, UIJson::Float(s, "pixelsPerUnitMultiplier", m_pixelsPerUnit));
    m_nativeSizeOnAwake = UIJson::Bool(s, "nativeSize", false);
}

void Image::Awake()
{
    if (m_nativeSizeOnAwake) {
        SetNativeSize();
    }
}

const std::shared_ptr<Sprite>& Image::sprite()
{
    if (!m_sprite && !m_spriteName.empty() && Renderer::IsReady()) {
        // A sprite that cannot be had now never will (the failure is logged): the image goes without.
        m_sprite = Sprite::Load(m_spriteName);
        m_spriteName.clear();
        SetVerticesDirty();
    }
    return m_sprite;
}

bool Image::MeshOutOfDate(float /*canvasScale*/) const
{
    // Named before the renderer existed: loaded at the first draw after it does.
    return !m_sprite && !m_spriteName.empty() && Renderer::IsReady();
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite)
{
    m_spriteName.clear();
    if (sprite != m_sprite) {
        m_sprite = std::move(sprite);
        SetVerticesDirty();
    }
}

void Image::SetSprite(std::string_view packAndName)
{
    if (packAndName.empty()) {
        SetSprite(std::shared_ptr<Sprite>());
        return;
    }
    if (!Renderer::IsReady()) {
        m_sprite.reset();
        m_spriteName.assign(packAndName);
        SetVerticesDirty();
        return;
    }
    SetSprite(Sprite::Load(packAndName));
}

void Image::SetType(Type type)
{
    m_type = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method)
{
    m_fillMethod = method;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin)
{
    m_fillOrigin = origin;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount)
{
    amount = std::clamp(std::isfinite(amount) ? amount : 0.0f, 0.0f, 1.0f);
    if (amount != m_fillAmount) {
        m_fillAmount = amount;
        SetVerticesDirty();
    }
}

void Image::SetFillClockwise(bool clockwise)
{
    m_fillClockwise = clockwise;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value)
{
    m_preserveAspect = value;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool value)
{
    m_fillCenter = value;
    SetVerticesDirty();
}

void Image::SetSlicedFill(bool value)
{
    m_slicedFill = value;
    SetVerticesDirty();
}

void Image::SetPixelsPerUnitMultiplier(float value)
{
    m_pixelsPerUnit = std::max(0.01f, value);
    SetVerticesDirty();
}

void Image::SetNativeSize()
{
    const std::shared_ptr<Sprite>& s = sprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) {
        return;
    }
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size() / m_pixelsPerUnit);
}

void Image::PopulateMesh(UIMesh& mesh, const UIRect& rect, float /*canvasScale*/)
{
    const std::shared_ptr<Sprite>& s = sprite();
    mesh.UseTexture(s ? s->texture() : nullptr);
    const glm::vec4 uv = s ? s->OuterUV() : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);

    UIRect r = rect;
    const bool sliced = s && !s->border().IsZero() &&
                        (m_type == Type::Sliced ||
                         (m_type == Type::Filled && m_slicedFill && m_fillMethod != FillMethod::Radial360));
    const bool tiled = s && m_type == Type::Tiled;
    if (m_preserveAspect && s && !sliced && !tiled && r.width > 0.0f && r.height > 0.0f) {
        const RectTransform* rt = rectTransform();
        const glm::vec2 pivot = rt ? rt->pivot() : glm::vec2(0.5f);
        const float spriteRatio = s->size().x / std::max(1.0f, s->size().y);
        if (spriteRatio > r.width / r.height) {
            const float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }

    std::vector<Quad> quads;
    if (sliced || tiled) {
        // A tiled picture without borders is all centre.
        SlicedQuads(*s, r, m_pixelsPerUnit, m_fillCenter || s->border().IsZero(), tiled, quads);
    } else {
        quads.push_back(Quad{r.min(), r.max(), uv});
    }

    if (m_type != Type::Filled) {
        for (const Quad& q : quads) {
            mesh.AddQuad(q.lo, q.hi, q.uv);
        }
        return;
    }
    if (m_fillAmount <= 0.0f) {
        return;
    }
    if (m_fillMethod == FillMethod::Radial360) {
        if (m_fillAmount >= 1.0f) {
            mesh.AddQuad(r, uv);
        } else {
            AddRadial(mesh, r, uv, m_fillAmount, m_fillOrigin, m_fillClockwise);
        }
        return;
    }
    glm::vec2 lo = r.min();
    glm::vec2 hi = r.max();
    if (m_fillMethod == FillMethod::Horizontal) {
        if (m_fillOrigin == static_cast<int>(OriginHorizontal::Right)) {
            lo.x = r.xMax() - r.width * m_fillAmount;
        } else {
            hi.x = r.x + r.width * m_fillAmount;
        }
    } else {
        if (m_fillOrigin == static_cast<int>(OriginVertical::Top)) {
            lo.y = r.yMax() - r.height * m_fillAmount;
        } else {
            hi.y = r.y + r.height * m_fillAmount;
        }
    }
    for (const Quad& q : quads) {
        AddClipped(mesh, q, lo, hi);
    }
}

}  // namespace eng
