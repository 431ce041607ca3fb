#include "world/ReferenceRaster.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The triangle filler as it was before spans were rewritten for speed, kept as the picture the fast one must
// paint exactly: one thread, no images loaded, no presenting.
namespace reference {

using eng::SoftwareRaster;

namespace {

constexpr SDL_PixelFormatEnum FORMAT = SDL_PIXELFORMAT_ARGB8888;
// Beyond this the float-to-int steps below lose their meaning; such triangles come only from broken input.
constexpr float MAX_COORD = 1.0e6f;
constexpr int FIX = 16;
constexpr float FIX_ONE = 65536.0f;
// Twice the area in pixels below which a triangle is filled with its mean colour.
constexpr float TINY_AREA2 = 4.0f;


// std::ceil is a library call on plain x86-64; this is exact for the range clipped to above.
inline int Ceil(float x)
{
    const int i = static_cast<int>(x);
    return i + (x > static_cast<float>(i) ? 1 : 0);
}

inline std::uint32_t Div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

inline std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t sa, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb)
{
    const std::uint32_t ia = 255 - sa;
    const std::uint32_t r = Div255(sr * sa + ((dst >> 16) & 255) * ia);
    const std::uint32_t g = Div255(sg * sa + ((dst >> 8) & 255) * ia);
    const std::uint32_t b = Div255(sb * sa + (dst & 255) * ia);
    const std::uint32_t a = sa + Div255((dst >> 24) * ia);
    return Pack(a, r, g, b);
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Blend over a run of pixels: one colour over all of them, or each pixel's own. The same arithmetic as Blend,
// a pixel's four channels at once where SSE2 is there (blending is most of what a board's soft shadows cost).
// Off, every blend is made pixel by pixel: the plain arithmetic the wide one is held to.
bool g_wideBlending = true;

void BlendSpan(std::uint32_t* out, int n, SDL_Color c);
void BlendPixels(std::uint32_t* out, const std::uint32_t* src, int n);

#if defined(__SSE2__)

inline __m128i Div255x8(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

void BlendSpan(std::uint32_t* out, int n, SDL_Color c)
{
    const auto sa = static_cast<std::uint32_t>(c.a);
    const auto lane = [sa](Uint8 v) { return static_cast<short>(static_cast<std::uint16_t>(v * sa)); };
    // Lanes of a pixel: blue, green, red, alpha.
    const __m128i source = _mm_setr_epi16(lane(c.b), lane(c.g), lane(c.r), 0, lane(c.b), lane(c.g), lane(c.r), 0);
    const __m128i alpha = _mm_setr_epi16(0, 0, 0, static_cast<short>(sa), 0, 0, 0, static_cast<short>(sa));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - sa));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; g_wideBlending && i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        __m128i lo = _mm_unpacklo_epi8(d, zero);
        __m128i hi = _mm_unpackhi_epi8(d, zero);
        lo = _mm_add_epi16(Div255x8(_mm_add_epi16(_mm_mullo_epi16(lo, keep), source)), alpha);
        hi = _mm_add_epi16(Div255x8(_mm_add_epi16(_mm_mullo_epi16(hi, keep), source)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) {
        out[i] = Blend(out[i], c.a, c.r, c.g, c.b);
    }
}

void BlendPixels(std::uint32_t* out, const std::uint32_t* src, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    auto two = [&](__m128i s, __m128i d) {
        // Each pixel's alpha in all four of its lanes.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i source = _mm_and_si128(_mm_mullo_epi16(s, a), colourLanes);
        const __m128i mixed = Div255x8(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), source));
        return _mm_add_epi16(mixed, _mm_and_si128(a, alphaLanes));
    };
    int i = 0;
    for (; g_wideBlending && i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) {
        const std::uint32_t p = src[i];
        out[i] = Blend(out[i], p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
}

// One colour whose alpha runs linearly along the span, in 16.16 steps clamped to 0..255 as the filler's own
// (a soft shadow's fading edge).
void BlendAlphaRamp(std::uint32_t* out, int n, SDL_Color c, int a, int da)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i colour = _mm_setr_epi16(c.b, c.g, c.r, 0, c.b, c.g, c.r, 0);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    __m128i alpha = _mm_setr_epi32(a, a + da, a + 2 * da, a + 3 * da);
    const __m128i step = _mm_set1_epi32(4 * da);
    auto two = [&](__m128i sa, __m128i d) {
        const __m128i source = _mm_mullo_epi16(colour, sa);
        const __m128i mixed = Div255x8(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, sa)), source));
        return _mm_add_epi16(mixed, _mm_and_si128(sa, alphaLanes));
    };
    int i = 0;
    for (; g_wideBlending && i + 4 <= n; i += 4) {
        // Four alphas, clamped to 0..255, each spread over its pixel's lanes.
        __m128i sa = _mm_packs_epi32(_mm_srai_epi32(alpha, FIX), zero);
        sa = _mm_min_epi16(_mm_max_epi16(sa, zero), full);
        sa = _mm_unpacklo_epi16(sa, sa);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i lo = two(_mm_unpacklo_epi32(sa, sa), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi32(sa, sa), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        alpha = _mm_add_epi32(alpha, step);
        a += 4 * da;
    }
    for (; i < n; ++i) {
        out[i] = Blend(out[i], static_cast<std::uint32_t>(Clamp255(a >> FIX)), c.r, c.g, c.b);
        a += da;
    }
}

#else

void BlendAlphaRamp(std::uint32_t* out, int n, SDL_Color c, int a, int da)
{
    for (int i = 0; i < n; ++i) {
        out[i] = Blend(out[i], static_cast<std::uint32_t>(Clamp255(a >> FIX)), c.r, c.g, c.b);
        a += da;
    }
}

void BlendSpan(std::uint32_t* out, int n, SDL_Color c)
{
    for (int i = 0; i < n; ++i) {
        out[i] = Blend(out[i], c.a, c.r, c.g, c.b);
    }
}

void BlendPixels(std::uint32_t* out, const std::uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t p = src[i];
        out[i] = Blend(out[i], p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255);
    }
}

#endif

// Pixels of a span worked out before they are blended, a chunk at a time.
constexpr int SPAN_CHUNK = 64;

inline Uint8 Mean(Uint8 a, Uint8 b, Uint8 c) { return static_cast<Uint8>((a + b + c + 1) / 3); }

bool SameRgb(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool SameColor(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// d/dx and d/dy of a value given at the three corners, from factors shared by every value of a triangle.
struct Gradient {
    float dx = 0.0f;
    float dy = 0.0f;
};

struct GradientBasis {
    float ax, bx, ay, by;  // dx = df1 * ax - df2 * bx, dy = df2 * ay - df1 * by

    GradientBasis(const SDL_FPoint& p0, const SDL_FPoint& p1, const SDL_FPoint& p2, float invArea)
        : ax((p2.y - p0.y) * invArea), bx((p1.y - p0.y) * invArea), ay((p1.x - p0.x) * invArea),
          by((p2.x - p0.x) * invArea)
    {
    }
    Gradient Of(float f0, float f1, float f2) const
    {
        const float d1 = f1 - f0;
        const float d2 = f2 - f0;
        return {d1 * ax - d2 * bx, d2 * ay - d1 * by};
    }
};

}  // namespace

void ReferenceRaster::Clear(const SDL_Rect& rect, SDL_Color color)
{
    SDL_Rect r{};
    const SDL_Rect all{0, 0, m_width, m_height};
    if (!SDL_IntersectRect(&rect, &all, &r)) {
        return;
    }
    const std::uint32_t value = Pack(color.a, color.r, color.g, color.b);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = Row(y);
        std::fill(row + r.x, row + r.x + r.w, value);
    }
}

void ReferenceRaster::SetClip(const SDL_Rect& rect)
{
    const SDL_Rect all{0, 0, m_width, m_height};
    if (!SDL_IntersectRect(&rect, &all, &m_clip)) {
        m_clip = {0, 0, 0, 0};
    }
}

std::uint32_t ReferenceRaster::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return Row(y)[x];
}

void ReferenceRaster::Resize(glm::ivec2 size)
{
    m_width = size.x;
    m_height = size.y;
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0xFF000000u);
    m_data = m_pixels.data();
    m_stride = m_width;
    m_clip = {0, 0, m_width, m_height};
}

void ReferenceRaster::DrawTriangles(const Image* image, std::span<const SDL_Vertex> vertices,
                                    std::span<const int> indices)
{
    if (m_clip.w > 0 && m_clip.h > 0) {
        DrawBand(m_clip, image, vertices, indices);
    }
}

void ReferenceRaster::SetWideBlending(bool enabled) { g_wideBlending = enabled; }

void ReferenceRaster::DrawBand(const SDL_Rect& clip, const Image* image,
                              std::span<const SDL_Vertex> vertices, std::span<const int> indices)
{
    const std::size_t count = indices.empty() ? vertices.size() : indices.size();
    const int n = static_cast<int>(vertices.size());
    auto valid = [n](int i) { return i >= 0 && i < n; };
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        if (indices.empty()) {
            Triangle(clip, image, vertices[i], vertices[i + 1], vertices[i + 2]);
            continue;
        }
        const int a = indices[i];
        const int b = indices[i + 1];
        const int c = indices[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) {
            continue;
        }
        const SDL_Vertex& va = vertices[static_cast<std::size_t>(a)];
        // Triangles fanning out from one corner in one colour (a flat disc) are one polygon, filled in one pass.
        if (!image && i + 5 < count && indices[i + 3] == a && indices[i + 4] == c) {
            std::size_t j = i + 3;
            for (int last = c; j + 2 < count && indices[j] == a && indices[j + 1] == last && valid(indices[j + 2]);
                 j += 3) {
                last = indices[j + 2];
            }
            // Corners a, b, c, then the third corner of each further triangle.
            const std::size_t corners = 3 + (j - i - 3) / 3;
            m_polygon.resize(corners);
            bool oneColour = true;
            for (std::size_t k = 0; k < corners; ++k) {
                const int index = k < 2 ? indices[i + k] : indices[i + 3 * (k - 2) + 2];
                const SDL_Vertex& v = vertices[static_cast<std::size_t>(index)];
                oneColour = oneColour && SameColor(v.color, va.color);
                m_polygon[k] = v.position;
            }
            if (oneColour && FlatConvexPolygon(clip, m_polygon, va.color)) {
                i = j - 3;
                continue;
            }
        }
        Triangle(clip, image, va, vertices[static_cast<std::size_t>(b)], vertices[static_cast<std::size_t>(c)]);
    }
}

bool ReferenceRaster::FlatConvexPolygon(const SDL_Rect& clip, std::span<const SDL_FPoint> corners, SDL_Color fill)
{
    const std::size_t n = corners.size();
    auto after = [n](std::size_t i) { return i + 1 < n ? i + 1 : 0; };
    auto before = [n](std::size_t i) { return i > 0 ? i - 1 : n - 1; };
    std::size_t top = 0;
    std::size_t bottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const SDL_FPoint& p = corners[i];
        if (!(std::abs(p.x) < MAX_COORD && std::abs(p.y) < MAX_COORD)) {
            return false;
        }
        if (p.y < corners[top].y) {
            top = i;
        }
        if (p.y > corners[bottom].y) {
            bottom = i;
        }
    }
    // Outside these rows its triangles would draw nothing either, convex or not.
    const int rowStart = std::max(clip.y, Ceil(corners[top].y - 0.5f));
    const int rowEnd = std::min(clip.y + clip.h, Ceil(corners[bottom].y - 0.5f));
    if (rowStart >= rowEnd) {
        return true;
    }
    // Convex and wound once: every turn the same way, and the height goes down and up once around.
    float turn = 0.0f;
    int heightChanges = 0;
    float lastDy = 0.0f;
    float firstDy = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const SDL_FPoint& p0 = corners[i];
        const SDL_FPoint& p1 = corners[after(i)];
        const SDL_FPoint& p2 = corners[after(after(i))];
        const float cross = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
        if (cross != 0.0f) {
            if (turn != 0.0f && (cross > 0.0f) != (turn > 0.0f)) {
                return false;
            }
            turn = cross;
        }
        const float dy = p1.y - p0.y;
        if (dy != 0.0f) {
            if (lastDy != 0.0f && (dy > 0.0f) != (lastDy > 0.0f)) {
                ++heightChanges;
            }
            if (firstDy == 0.0f) {
                firstDy = dy;
            }
            lastDy = dy;
        }
    }
    // Round the corner from the last edge back to the first.
    if (lastDy != 0.0f && (firstDy > 0.0f) != (lastDy > 0.0f)) {
        ++heightChanges;
    }
    if (turn == 0.0f || heightChanges != 2) {
        return false;
    }
    if (fill.a == 0) {
        return true;
    }
    const std::uint32_t value = Pack(fill.a, fill.r, fill.g, fill.b);
    const float clipLeft = static_cast<float>(clip.x);
    const float clipRight = static_cast<float>(clip.x + clip.w);

    // Two chains run from the top corner to the bottom one, one each way round. Rows go in runs over which
    // neither chain changes edge. Each edge is evaluated from its upper end, as the triangle filler does, so
    // edges shared with neighbours agree.
    std::size_t l = top;
    std::size_t r = top;
    int y = rowStart;
    while (y < rowEnd) {
        const float yc = static_cast<float>(y) + 0.5f;
        while (l != bottom && yc >= corners[after(l)].y) {
            l = after(l);
        }
        while (r != bottom && yc >= corners[before(r)].y) {
            r = before(r);
        }
        const SDL_FPoint ul = corners[l];
        const SDL_FPoint vl = corners[after(l)];
        const SDL_FPoint ur = corners[r];
        const SDL_FPoint vr = corners[before(r)];
        const float sl = vl.y > ul.y ? (vl.x - ul.x) / (vl.y - ul.y) : 0.0f;
        const float sr = vr.y > ur.y ? (vr.x - ur.x) / (vr.y - ur.y) : 0.0f;
        // Rows whose centre lies above the nearer edge end.
        const float limit = std::min(l != bottom ? vl.y : corners[bottom].y, r != bottom ? vr.y : corners[bottom].y);
        int runEnd = y + 1;
        while (runEnd < rowEnd && static_cast<float>(runEnd) + 0.5f < limit) {
            ++runEnd;
        }
        for (; y < runEnd; ++y) {
            const float rowCentre = static_cast<float>(y) + 0.5f;
            const float xa = ul.x + (rowCentre - ul.y) * sl;
            const float xb = ur.x + (rowCentre - ur.y) * sr;
            const float left = std::max(std::min(xa, xb), clipLeft);
            const float right = std::min(std::max(xa, xb), clipRight);
            const int x0 = Ceil(left - 0.5f);
            const int x1 = Ceil(right - 0.5f);
            if (x0 >= x1) {
                continue;
            }
            std::uint32_t* out = Row(y) + x0;
            const int length = x1 - x0;
            if (fill.a == 255) {
                int k = 0;
                for (; k + 4 <= length; k += 4) {
                    out[k] = value;
                    out[k + 1] = value;
                    out[k + 2] = value;
                    out[k + 3] = value;
                }
                for (; k < length; ++k) {
                    out[k] = value;
                }
            } else {
                BlendSpan(out, length, fill);
            }
        }
    }
    return true;
}

void ReferenceRaster::Triangle(const SDL_Rect& clip, const Image* image, const SDL_Vertex& v0, const SDL_Vertex& v1,
                              const SDL_Vertex& v2)
{
    const SDL_FPoint& p0 = v0.position;
    const SDL_FPoint& p1 = v1.position;
    const SDL_FPoint& p2 = v2.position;
    for (const SDL_FPoint* p : {&p0, &p1, &p2}) {
        // Also false for NaN.
        if (!(std::abs(p->x) < MAX_COORD && std::abs(p->y) < MAX_COORD)) {
            return;
        }
    }
    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::abs(area) < 1e-9f) {
        return;
    }
    const float minY = std::min(p0.y, std::min(p1.y, p2.y));
    const float maxY = std::max(p0.y, std::max(p1.y, p2.y));
    const float minX = std::min(p0.x, std::min(p1.x, p2.x));
    const float maxX = std::max(p0.x, std::max(p1.x, p2.x));
    // Rows whose centre y + 0.5 lies in [minY, maxY).
    const int rowStart = std::max(clip.y, Ceil(minY - 0.5f));
    const int rowEnd = std::min(clip.y + clip.h, Ceil(maxY - 0.5f));
    if (rowStart >= rowEnd || maxX < static_cast<float>(clip.x) ||
        minX > static_cast<float>(clip.x + clip.w)) {
        return;
    }
    const float clipLeft = static_cast<float>(clip.x);
    const float clipRight = static_cast<float>(clip.x + clip.w);

    // Corners by height; the long edge runs from top to bottom, the two short ones meet at the middle corner.
    const SDL_FPoint* top = &p0;
    const SDL_FPoint* mid = &p1;
    const SDL_FPoint* bot = &p2;
    if (mid->y < top->y) {
        std::swap(top, mid);
    }
    if (bot->y < top->y) {
        std::swap(top, bot);
    }
    if (bot->y < mid->y) {
        std::swap(mid, bot);
    }
    // Every edge is evaluated from its upper end, whichever triangle it belongs to, so shared edges agree.
    const float longSlope = (bot->x - top->x) / (bot->y - top->y);
    const float upperSlope = mid->y > top->y ? (mid->x - top->x) / (mid->y - top->y) : 0.0f;
    const float lowerSlope = bot->y > mid->y ? (bot->x - mid->x) / (bot->y - mid->y) : 0.0f;
    const float longAtMid = top->x + (mid->y - top->y) * longSlope;
    const bool shortOnLeft = mid->x < longAtMid;

    // A triangle of a pixel or two shows no gradient: its mean colour does, without the set-up.
    const bool tiny = std::abs(area) < TINY_AREA2 && !image;
    const bool flat = tiny || (SameColor(v0.color, v1.color) && SameColor(v0.color, v2.color));
    const SDL_Color fill = tiny ? SDL_Color{Mean(v0.color.r, v1.color.r, v2.color.r), Mean(v0.color.g, v1.color.g, v2.color.g),
                                            Mean(v0.color.b, v1.color.b, v2.color.b), Mean(v0.color.a, v1.color.a, v2.color.a)}
                                : v0.color;
    const bool opaque = fill.a == 255 && (tiny || (v1.color.a == 255 && v2.color.a == 255));
    // One colour with a fading alpha (a soft edge): only the alpha runs along a span.
    const bool oneTone = !flat && SameRgb(v0.color, v1.color) && SameRgb(v0.color, v2.color);
    const std::uint32_t flatValue = Pack(fill.a, fill.r, fill.g, fill.b);
    // Gradients wait for the first covered pixel: many small triangles of a far board cover none. A value at a
    // pixel centre is its value at p0 plus dx and dy for the centre's offset from p0; along a span it steps by dx.
    struct Ramp {
        float origin = 0.0f;
        float dx = 0.0f;
        float dy = 0.0f;
        int step = 0;  // dx in 16.16

        void Set(const GradientBasis& basis, float f0, float f1, float f2)
        {
            const Gradient g = basis.Of(f0, f1, f2);
            origin = f0;
            dx = g.dx;
            dy = g.dy;
            step = static_cast<int>(g.dx * FIX_ONE);
        }
        // At the span's first pixel, skip pixels after its unclipped start: stepped there as a whole span
        // would be, so a span cut by a clip (a patched tile) paints what the whole one does.
        int Start(float fx, float fy, int skip) const
        {
            return static_cast<int>(static_cast<long long>((origin + dy * fy + dx * fx) * FIX_ONE) +
                                    static_cast<long long>(step) * skip);
        }
    };
    bool ready = false;
    Ramp rr, rg, rb, ra, ru, rv;
    auto prepare = [&] {
        ready = true;
        const GradientBasis basis(p0, p1, p2, 1.0f / area);
        if (!flat) {
            rr.Set(basis, v0.color.r, v1.color.r, v2.color.r);
            rg.Set(basis, v0.color.g, v1.color.g, v2.color.g);
            rb.Set(basis, v0.color.b, v1.color.b, v2.color.b);
            ra.Set(basis, v0.color.a, v1.color.a, v2.color.a);
        }
        if (image) {
            const float w = static_cast<float>(image->width);
            const float h = static_cast<float>(image->height);
            ru.Set(basis, v0.tex_coord.x * w, v1.tex_coord.x * w, v2.tex_coord.x * w);
            rv.Set(basis, v0.tex_coord.y * h, v1.tex_coord.y * h, v2.tex_coord.y * h);
        }
    };

    for (int y = rowStart; y < rowEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = top->x + (yc - top->y) * longSlope;
        const float xShort = yc < mid->y ? top->x + (yc - top->y) * upperSlope : mid->x + (yc - mid->y) * lowerSlope;
        const float spanLeft = shortOnLeft ? xShort : xLong;
        const float left = std::max(spanLeft, clipLeft);
        const float right = std::min(shortOnLeft ? xLong : xShort, clipRight);
        // Pixels whose centre x + 0.5 lies in [left, right).
        const int x0 = Ceil(left - 0.5f);
        const int x1 = Ceil(right - 0.5f);
        if (x0 >= x1) {
            continue;
        }
        std::uint32_t* row = Row(y);
        if (flat && !image) {
            if (opaque) {
                std::fill(row + x0, row + x1, flatValue);
            } else if (fill.a > 0) {
                BlendSpan(row + x0, x1 - x0, fill);
            }
            continue;
        }
        if (!ready) {
            prepare();
        }
        const int xs = std::min(Ceil(spanLeft - 0.5f), x0);
        const int skip = x0 - xs;
        const float fx = static_cast<float>(xs) + 0.5f - p0.x;
        const float fy = yc - p0.y;
        const int n = x1 - x0;
        if (!image && opaque) {
            int r = rr.Start(fx, fy, skip);
            int g = rg.Start(fx, fy, skip);
            int b = rb.Start(fx, fy, skip);
            // Values run linearly along the span: when both ends are in range, every pixel is.
            const int last = n - 1;
            auto inRange = [last](int v, int dv) {
                const long long end = static_cast<long long>(v) + static_cast<long long>(dv) * last;
                return v >= 0 && end >= 0 && v < (256 << FIX) && end < (256 << FIX);
            };
            std::uint32_t* out = row + x0;
            if (inRange(r, rr.step) && inRange(g, rg.step) && inRange(b, rb.step)) {
                for (int k = 0; k < n; ++k) {
                    out[k] = 0xFF000000u | static_cast<std::uint32_t>(((r >> FIX) << 16) | ((g >> FIX) << 8) | (b >> FIX));
                    r += rr.step;
                    g += rg.step;
                    b += rb.step;
                }
                continue;
            }
            for (int k = 0; k < n; ++k) {
                out[k] = Pack(255, static_cast<std::uint32_t>(Clamp255(r >> FIX)),
                              static_cast<std::uint32_t>(Clamp255(g >> FIX)),
                              static_cast<std::uint32_t>(Clamp255(b >> FIX)));
                r += rr.step;
                g += rg.step;
                b += rb.step;
            }
            continue;
        }
        // One colour with a fading alpha (a soft edge): only the alpha runs along the span.
        if (!image && oneTone) {
            BlendAlphaRamp(row + x0, n, fill, ra.Start(fx, fy, skip), ra.step);
            continue;
        }
        int r = flat ? fill.r << FIX : rr.Start(fx, fy, skip);
        int g = flat ? fill.g << FIX : rg.Start(fx, fy, skip);
        int b = flat ? fill.b << FIX : rb.Start(fx, fy, skip);
        int a = flat ? fill.a << FIX : ra.Start(fx, fy, skip);
        const int sr = flat ? 0 : rr.step;
        const int sg = flat ? 0 : rg.step;
        const int sb = flat ? 0 : rb.step;
        const int sa = flat ? 0 : ra.step;
        // Source pixels a chunk at a time, then blended (a blend of alpha 0 leaves a pixel, of 255 replaces it).
        std::array<std::uint32_t, SPAN_CHUNK> source;
        if (!image) {
            for (int x = x0; x < x1; x += SPAN_CHUNK) {
                const int count = std::min(SPAN_CHUNK, x1 - x);
                for (int k = 0; k < count; ++k) {
                    source[static_cast<std::size_t>(k)] =
                        Pack(static_cast<std::uint32_t>(Clamp255(a >> FIX)), static_cast<std::uint32_t>(Clamp255(r >> FIX)),
                             static_cast<std::uint32_t>(Clamp255(g >> FIX)), static_cast<std::uint32_t>(Clamp255(b >> FIX)));
                    r += sr;
                    g += sg;
                    b += sb;
                    a += sa;
                }
                BlendPixels(row + x, source.data(), count);
            }
            continue;
        }
        int u = ru.Start(fx, fy, skip);
        int v = rv.Start(fx, fy, skip);
        const int maxU = image->width - 1;
        const int maxV = image->height - 1;
        for (int x = x0; x < x1; x += SPAN_CHUNK) {
            const int count = std::min(SPAN_CHUNK, x1 - x);
            for (int k = 0; k < count; ++k) {
                const int tu = std::clamp(u >> FIX, 0, maxU);
                const int tv = std::clamp(v >> FIX, 0, maxV);
                const std::uint32_t t = image->pixels[static_cast<std::size_t>(tv) * static_cast<std::size_t>(image->width) +
                                                      static_cast<std::size_t>(tu)];
                source[static_cast<std::size_t>(k)] =
                    Pack(Div255((t >> 24) * static_cast<std::uint32_t>(Clamp255(a >> FIX))),
                         Div255(((t >> 16) & 255) * static_cast<std::uint32_t>(Clamp255(r >> FIX))),
                         Div255(((t >> 8) & 255) * static_cast<std::uint32_t>(Clamp255(g >> FIX))),
                         Div255((t & 255) * static_cast<std::uint32_t>(Clamp255(b >> FIX))));
                r += sr;
                g += sg;
                b += sb;
                a += sa;
                u += ru.step;
                v += rv.step;
            }
            BlendPixels(row + x, source.data(), count);
        }
    }
}

}  // namespace reference
