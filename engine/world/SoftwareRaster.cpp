#include "engine/world/SoftwareRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <glm/common.hpp>
#include <spdlog/spdlog.h>

#include "engine/render/ImageFiles.h"
#include "engine/render/Renderer.h"
#include "engine/render/SurfacePtr.h"
#include "engine/render/Texture.h"
#include "engine/res/Resources.h"

namespace eng {

namespace {

constexpr SDL_PixelFormatEnum FORMAT = SDL_PIXELFORMAT_ARGB8888;
// Beyond this the float-to-int steps below lose their meaning; such triangles come only from broken input.
constexpr float MAX_COORD = 1.0e6f;
constexpr int FIX = 16;
constexpr float FIX_ONE = 65536.0f;
// Twice the area in pixels below which a triangle is filled with its mean colour.
constexpr float TINY_AREA2 = 4.0f;

std::map<std::string, std::unique_ptr<SoftwareRaster::Image>, std::less<>>& Images()
{
    static std::map<std::string, std::unique_ptr<SoftwareRaster::Image>, std::less<>> images;
    return images;
}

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

// Four or eight pixels at a time in vector registers: GCC and Clang both take these types, on x86 as on wasm,
// and fall back to plain code where the machine has no vectors.
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));

inline void Store4(std::uint32_t* out, U32x4 v) { std::memcpy(out, &v, sizeof v); }

// One opaque colour over a run of pixels: the store most of a close board's discs come down to.
inline void FillSpan(std::uint32_t* __restrict out, int n, std::uint32_t value)
{
    const U32x4 wide{value, value, value, value};
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        Store4(out + k, wide);
        Store4(out + k + 4, wide);
    }
    if (k + 4 <= n) {
        Store4(out + k, wide);
        k += 4;
    }
    for (; k < n; ++k) {
        out[k] = value;
    }
}

using F32x4 = float __attribute__((vector_size(16)));

// A pixel's four channels as lanes in memory order (blue, green, red, alpha), each in 16.16: what a ramp of
// colours steps along a span.
struct Steps {
    U32x4 one{};
    U32x4 two{};
    U32x4 three{};
    U32x4 four{};

    explicit Steps(U32x4 step = U32x4{}) : one(step), two(step + step), three(two + step), four(two + two) {}
};

#if defined(__SSE2__)

inline __m128i ChannelsOf(U32x4 v) { return _mm_srai_epi32(reinterpret_cast<__m128i>(v), FIX); }

// Each lane clamped to 0..255 as Clamp255(v >> FIX): the two saturating packs clamp exactly so.
inline std::uint32_t PixelOf(U32x4 v)
{
    const __m128i c = ChannelsOf(v);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(c, c), c)));
}

inline void FourPixels(std::uint32_t* out, U32x4 a, U32x4 b, U32x4 c, U32x4 d)
{
    const __m128i ab = _mm_packs_epi32(ChannelsOf(a), ChannelsOf(b));
    const __m128i cd = _mm_packs_epi32(ChannelsOf(c), ChannelsOf(d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(ab, cd));
}

#else

inline std::uint32_t PixelOf(U32x4 v)
{
    const I32x4 c = reinterpret_cast<I32x4>(v) >> FIX;
    return Pack(static_cast<std::uint32_t>(Clamp255(c[3])), static_cast<std::uint32_t>(Clamp255(c[2])),
                static_cast<std::uint32_t>(Clamp255(c[1])), static_cast<std::uint32_t>(Clamp255(c[0])));
}

inline void FourPixels(std::uint32_t* out, U32x4 a, U32x4 b, U32x4 c, U32x4 d)
{
    out[0] = PixelOf(a);
    out[1] = PixelOf(b);
    out[2] = PixelOf(c);
    out[3] = PixelOf(d);
}

#endif

// Pixels whose channels start at `at` and step along the span, each clamped to 0..255. The arithmetic wraps as
// channels stepped one pixel at a time would.
inline void GradientSpan(std::uint32_t* __restrict out, int n, U32x4 at, const Steps& steps)
{
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        FourPixels(out + k, at, at + steps.one, at + steps.two, at + steps.three);
        at += steps.four;
    }
    for (; k < n; ++k) {
        out[k] = PixelOf(at);
        at += steps.one;
    }
}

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

// The last n (below 4) pixels of a span through the same four lanes as the rest: short spans (a disc's edge
// rows, a shadow's fading ring) are most of them.
template <typename Four>
inline void LastPixels(std::uint32_t* out, int n, Four four)
{
    alignas(16) std::array<std::uint32_t, 4> rest{};
    std::memcpy(rest.data(), out, static_cast<std::size_t>(n) * 4);
    auto* lanes = reinterpret_cast<__m128i*>(rest.data());
    _mm_store_si128(lanes, four(_mm_load_si128(lanes)));
    std::memcpy(out, rest.data(), static_cast<std::size_t>(n) * 4);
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
    auto two = [&](__m128i d) {
        return _mm_add_epi16(Div255x8(_mm_add_epi16(_mm_mullo_epi16(d, keep), source)), alpha);
    };
    auto four = [&](__m128i d) {
        return _mm_packus_epi16(two(_mm_unpacklo_epi8(d, zero)), two(_mm_unpackhi_epi8(d, zero)));
    };
    int i = 0;
    if (!g_wideBlending) {
        for (; i < n; ++i) {
            out[i] = Blend(out[i], c.a, c.r, c.g, c.b);
        }
        return;
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four(d));
    }
    if (i < n) {
        LastPixels(out + i, n - i, four);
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
    auto four = [&](__m128i s, __m128i d) {
        return _mm_packus_epi16(two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    };
    int i = 0;
    for (; g_wideBlending && i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four(s, d));
    }
    if (g_wideBlending && i < n) {
        alignas(16) std::array<std::uint32_t, 4> from{};
        std::memcpy(from.data(), src + i, static_cast<std::size_t>(n - i) * 4);
        const __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(from.data()));
        LastPixels(out + i, n - i, [&](__m128i d) { return four(s, d); });
        return;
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
    auto four = [&](__m128i d) {
        // Four alphas, clamped to 0..255, each spread over its pixel's lanes.
        __m128i sa = _mm_packs_epi32(_mm_srai_epi32(alpha, FIX), zero);
        sa = _mm_min_epi16(_mm_max_epi16(sa, zero), full);
        sa = _mm_unpacklo_epi16(sa, sa);
        return _mm_packus_epi16(two(_mm_unpacklo_epi32(sa, sa), _mm_unpacklo_epi8(d, zero)),
                                two(_mm_unpackhi_epi32(sa, sa), _mm_unpackhi_epi8(d, zero)));
    };
    int i = 0;
    for (; g_wideBlending && i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four(d));
        alpha = _mm_add_epi32(alpha, step);
        a += 4 * da;
    }
    if (g_wideBlending && i < n) {
        LastPixels(out + i, n - i, four);
        return;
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

// A value at a pixel centre is its value at p0 plus dx and dy for the centre's offset from p0; along a span it
// steps by dx in 16.16.
struct Ramp {
    float origin = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    int step = 0;

    void Set(const GradientBasis& basis, float f0, float f1, float f2)
    {
        const Gradient g = basis.Of(f0, f1, f2);
        origin = f0;
        dx = g.dx;
        dy = g.dy;
        step = static_cast<int>(g.dx * FIX_ONE);
    }
    // At the span's first pixel, skip pixels after its unclipped start: stepped there as a whole span would be,
    // so a span cut by a clip (a patched tile) paints what the whole one does.
    int Start(float fx, float fy, int skip) const
    {
        return static_cast<int>(static_cast<long long>((origin + dy * fy + dx * fx) * FIX_ONE) +
                                static_cast<long long>(step) * skip);
    }
};

// The four colour ramps side by side (lanes in a pixel's memory order: b, g, r, a), each lane the same
// arithmetic as its Ramp alone.
struct ColourRamps {
    F32x4 origin{};
    F32x4 dx{};
    F32x4 dy{};
    U32x4 step{};

    // Opaque: the alpha lane stays at 255.
    void Set(const GradientBasis& basis, const SDL_Color& c0, const SDL_Color& c1, const SDL_Color& c2, bool opaque)
    {
        const std::array<Gradient, 4> g{basis.Of(c0.b, c1.b, c2.b), basis.Of(c0.g, c1.g, c2.g),
                                        basis.Of(c0.r, c1.r, c2.r),
                                        opaque ? Gradient{} : basis.Of(c0.a, c1.a, c2.a)};
        origin = Lanes(c0);
        for (int i = 0; i < 4; ++i) {
            const Gradient& lane = g[static_cast<std::size_t>(i)];
            dx[i] = lane.dx;
            dy[i] = lane.dy;
            step[i] = static_cast<std::uint32_t>(static_cast<int>(lane.dx * FIX_ONE));
        }
    }
    // Flat: every pixel the colour itself.
    void SetFlat(const SDL_Color& c)
    {
        origin = Lanes(c);
        dx = F32x4{};
        dy = F32x4{};
        step = U32x4{};
    }
    static F32x4 Lanes(const SDL_Color& c)
    {
        return F32x4{static_cast<float>(c.b), static_cast<float>(c.g), static_cast<float>(c.r),
                     static_cast<float>(c.a)};
    }
    // As Ramp::Start, lane by lane.
    U32x4 Start(float fx, float fy, int skip) const
    {
        const F32x4 v = (origin + dy * fy + dx * fx) * FIX_ONE;
        // Within 32 bits (false for NaN) the value converts the same straight to int as through long long.
        constexpr float LIMIT = 2147483648.0f;
        const F32x4 limit{LIMIT, LIMIT, LIMIT, LIMIT};
        using U64x2 = std::uint64_t __attribute__((vector_size(16)));
        const auto inside = reinterpret_cast<U64x2>((v < limit) & (v > -limit));
        const auto count = static_cast<std::uint32_t>(skip);
        if ((inside[0] & inside[1]) == ~std::uint64_t{0}) {
            const auto at = reinterpret_cast<U32x4>(__builtin_convertvector(v, I32x4));
            return skip == 0 ? at : at + step * count;
        }
        U32x4 out{};
        for (int i = 0; i < 4; ++i) {
            out[i] = static_cast<std::uint32_t>(static_cast<int>(
                static_cast<long long>(v[i]) + static_cast<long long>(static_cast<int>(step[i])) * skip));
        }
        return out;
    }
};

}  // namespace

const SoftwareRaster::Image* SoftwareRaster::LoadImage(const std::string& resourcePath)
{
    auto& images = Images();
    if (const auto it = images.find(resourcePath); it != images.end()) {
        return it->second.get();
    }
    std::unique_ptr<Image> image;
    if (const auto file = Resources::Resolve(resourcePath, ResourceKind::Sprite); !file) {
        spdlog::error("Sprite not found for the world: {}", resourcePath);
    } else if (const SurfacePtr loaded(ImageFiles::Load(file->string())); !loaded) {
        spdlog::error("Sprite {} could not be read: {}", file->string(), SDL_GetError());
    } else if (const SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), FORMAT, 0)); !argb) {
        spdlog::error("Sprite {} could not be converted: {}", file->string(), SDL_GetError());
    } else {
        image = std::make_unique<Image>();
        image->width = argb->w;
        image->height = argb->h;
        image->pixels.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * argb->pitch);
            std::copy(row, row + argb->w, image->pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
        }
    }
    const Image* result = image.get();
    images.emplace(resourcePath, std::move(image));
    return result;
}

void SoftwareRaster::ClearImages() { Images().clear(); }

SoftwareRaster::SoftwareRaster() = default;

SoftwareRaster::~SoftwareRaster()
{
    if (m_helper && m_helper->thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_helper->mutex);
            m_helper->stop = true;
        }
        m_helper->wake.notify_one();
        m_helper->thread.join();
    }
}

void SoftwareRaster::SetThreads(int threads)
{
    m_threads = std::clamp(threads, 0, 2);
}

bool SoftwareRaster::StartHelper()
{
    const int wanted = m_threads > 0 ? m_threads : (std::thread::hardware_concurrency() > 1 ? 2 : 1);
    if (wanted < 2 || m_helperFailed) {
        return false;
    }
    if (m_helper) {
        return true;
    }
    auto helper = std::make_unique<Helper>();
    try {
        helper->thread = std::thread([this, h = helper.get()] {
            std::unique_lock<std::mutex> lock(h->mutex);
            for (;;) {
                h->wake.wait(lock, [h] { return h->pending || h->stop; });
                if (h->stop) {
                    return;
                }
                lock.unlock();
                h->work(h->context, 1);
                lock.lock();
                h->pending = false;
                h->done.notify_one();
            }
        });
    } catch (const std::system_error& e) {
        // A build without threads (a browser without them) draws on one.
        spdlog::warn("World drawing stays on one thread: {}", e.what());
        m_helperFailed = true;
        return false;
    }
    m_helper = std::move(helper);
    return true;
}

bool SoftwareRaster::Resize(glm::ivec2 size)
{
    size = glm::max(size, glm::ivec2(0));
    bool kept = true;
    if (m_attached || size.x != m_width || size.y != m_height) {
        m_attached = false;
        m_width = size.x;
        m_height = size.y;
        m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0xFF000000u);
        m_texture.reset();
        kept = false;
    }
    m_data = m_pixels.data();
    m_stride = m_width;
    m_clip = {0, 0, m_width, m_height};
    m_copyShown = false;
    return kept;
}

bool SoftwareRaster::DrawOverCopy(SDL_Surface* screen)
{
    if (m_attached || m_pixels.empty()) {
        return false;
    }
    if (CanCopyTo(screen, {m_width, m_height})) {
        m_data = static_cast<std::uint32_t*>(screen->pixels);
        m_stride = screen->pitch / 4;
        m_copyShown = false;
    } else {
        m_copy.resize(m_pixels.size());
        m_data = m_copy.data();
        m_stride = m_width;
        m_copyShown = true;
    }
    return true;
}

void SoftwareRaster::CopyRowsToCopy(int y0, int y1)
{
    if (m_data == m_pixels.data()) {
        return;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* from = m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        std::copy(from, from + m_width, Row(y));
    }
}

bool SoftwareRaster::Attach(SDL_Surface* surface)
{
    if (!surface || !surface->format || surface->format->format != FORMAT || SDL_MUSTLOCK(surface) ||
        surface->pitch % 4 != 0 || !surface->pixels) {
        return false;
    }
    if (!m_attached) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
        m_copy.clear();
        m_copy.shrink_to_fit();
        m_copyShown = false;
        m_texture.reset();
    }
    m_attached = true;
    m_width = surface->w;
    m_height = surface->h;
    m_data = static_cast<std::uint32_t*>(surface->pixels);
    m_stride = surface->pitch / 4;
    m_clip = {0, 0, m_width, m_height};
    return true;
}

void SoftwareRaster::Clear(const SDL_Rect& rect, SDL_Color color)
{
    SDL_Rect r{};
    const SDL_Rect all{0, 0, m_width, m_height};
    if (!SDL_IntersectRect(&rect, &all, &r)) {
        return;
    }
    const std::uint32_t value = Pack(color.a, color.r, color.g, color.b);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = Row(y);
        FillSpan(row + r.x, r.w, value);
    }
}

void SoftwareRaster::SetClip(const SDL_Rect& rect)
{
    const SDL_Rect all{0, 0, m_width, m_height};
    if (!SDL_IntersectRect(&rect, &all, &m_clip)) {
        m_clip = {0, 0, 0, 0};
    }
}

std::uint32_t SoftwareRaster::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return Row(y)[x];
}

namespace {

struct TriangleBatch {
    SoftwareRaster* raster;
    const SoftwareRaster::Image* image;
    std::span<const SDL_Vertex> vertices;
    std::span<const int> indices;
};

}  // namespace

void SoftwareRaster::DrawTriangles(const Image* image, std::span<const SDL_Vertex> vertices,
                                   std::span<const int> indices)
{
    if (m_clip.w <= 0 || m_clip.h <= 0) {
        return;
    }
    const std::size_t count = indices.empty() ? vertices.size() : indices.size();
    if (count / 3 < SPLIT_TRIANGLES) {
        m_band.clip = m_clip;
        DrawBand(m_band, m_clip, image, vertices, indices);
        return;
    }
    TriangleBatch batch{this, image, vertices, indices};
    ForEachBand(
        [](void* context, int band) {
            const auto& b = *static_cast<const TriangleBatch*>(context);
            b.raster->DrawInBand(band, b.image, b.vertices, b.indices);
        },
        &batch);
}

void SoftwareRaster::Run(BandWork work, void* context)
{
    if (!StartHelper()) {
        work(context, 0);
        work(context, 1);
        return;
    }
    Helper& h = *m_helper;
    {
        const std::lock_guard<std::mutex> lock(h.mutex);
        h.work = work;
        h.context = context;
        h.pending = true;
    }
    h.wake.notify_one();
    work(context, 0);
    std::unique_lock<std::mutex> lock(h.mutex);
    h.done.wait(lock, [&h] { return !h.pending; });
}

bool SoftwareRaster::twoThreads() { return StartHelper(); }

void SoftwareRaster::ForEachBand(BandWork work, void* context, int splitRow)
{
    // Two threads fill the upper and the lower rows of the clip: the same triangles, in the same order, so the
    // picture is the same as from one.
    if (m_clip.h >= 2 && StartHelper()) {
        const int half = splitRow > m_clip.y && splitRow < m_clip.y + m_clip.h ? splitRow - m_clip.y : m_clip.h / 2;
        m_band.clip = {m_clip.x, m_clip.y, m_clip.w, half};
        m_helper->band.clip = {m_clip.x, m_clip.y + half, m_clip.w, m_clip.h - half};
        Run(work, context);
        return;
    }
    m_band.clip = m_clip;
    work(context, 0);
}

void SoftwareRaster::DrawInBand(int band, const Image* image, std::span<const SDL_Vertex> vertices,
                                std::span<const int> indices)
{
    Band& b = BandAt(band);
    if (b.clip.w > 0 && b.clip.h > 0) {
        DrawBand(b, b.clip, image, vertices, indices);
    }
}

void SoftwareRaster::DrawInRect(int band, const SDL_Rect& rect, const Image* image,
                                std::span<const SDL_Vertex> vertices, std::span<const int> indices)
{
    Band& b = BandAt(band);
    SDL_Rect clip{};
    if (SDL_IntersectRect(&rect, &b.clip, &clip)) {
        DrawBand(b, clip, image, vertices, indices);
    }
}

void SoftwareRaster::SetWideBlending(bool enabled) { g_wideBlending = enabled; }

SDL_Rect SoftwareRaster::BandClip(int band) const { return band == 0 || !m_helper ? m_band.clip : m_helper->band.clip; }

void SoftwareRaster::DrawBand(Band& band, const SDL_Rect& clip, const Image* image,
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
            band.polygon.resize(corners);
            bool oneColour = true;
            for (std::size_t k = 0; k < corners; ++k) {
                const int index = k < 2 ? indices[i + k] : indices[i + 3 * (k - 2) + 2];
                const SDL_Vertex& v = vertices[static_cast<std::size_t>(index)];
                oneColour = oneColour && SameColor(v.color, va.color);
                band.polygon[k] = v.position;
            }
            if (oneColour && FlatConvexPolygon(clip, band.polygon, va.color)) {
                i = j - 3;
                continue;
            }
        }
        Triangle(clip, image, va, vertices[static_cast<std::size_t>(b)], vertices[static_cast<std::size_t>(c)]);
    }
}

bool SoftwareRaster::FlatConvexPolygon(const SDL_Rect& clip, std::span<const SDL_FPoint> corners, SDL_Color fill)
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
        // The rows whose centre y + 0.5 lies below limit; at least this one.
        const int runEnd = std::max(y + 1, std::min(rowEnd, Ceil(limit - 0.5f)));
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
                FillSpan(out, length, value);
            } else {
                BlendSpan(out, length, fill);
            }
        }
    }
    return true;
}

void SoftwareRaster::Triangle(const SDL_Rect& clip, const Image* image, const SDL_Vertex& v0, const SDL_Vertex& v1,
                              const SDL_Vertex& v2)
{
    const SDL_FPoint& p0 = v0.position;
    const SDL_FPoint& p1 = v1.position;
    const SDL_FPoint& p2 = v2.position;
    const float minY = std::min(p0.y, std::min(p1.y, p2.y));
    const float maxY = std::max(p0.y, std::max(p1.y, p2.y));
    const float minX = std::min(p0.x, std::min(p1.x, p2.x));
    const float maxX = std::max(p0.x, std::max(p1.x, p2.x));
    // Most triangles of a batch miss a band or a tile: passed over before anything else (NaN corners, whatever
    // this makes of them, are turned away just below).
    if (maxY <= static_cast<float>(clip.y) || minY >= static_cast<float>(clip.y + clip.h) ||
        maxX < static_cast<float>(clip.x) || minX > static_cast<float>(clip.x + clip.w)) {
        return;
    }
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
    // Rows whose centre y + 0.5 lies in [minY, maxY).
    const int rowStart = std::max(clip.y, Ceil(minY - 0.5f));
    const int rowEnd = std::min(clip.y + clip.h, Ceil(maxY - 0.5f));
    if (rowStart >= rowEnd) {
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
    // Gradients wait for the first covered pixel: many small triangles of a far board cover none.
    bool ready = false;
    ColourRamps colour;
    Steps steps;
    Ramp ra, ru, rv;
    auto prepare = [&] {
        ready = true;
        const GradientBasis basis(p0, p1, p2, 1.0f / area);
        if (flat) {
            colour.SetFlat(fill);
        } else if (oneTone && !image) {
            ra.Set(basis, v0.color.a, v1.color.a, v2.color.a);
        } else {
            colour.Set(basis, v0.color, v1.color, v2.color, opaque && !image);
        }
        steps = Steps(colour.step);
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
                FillSpan(row + x0, x1 - x0, flatValue);
            } else if (fill.a > 0) {
                BlendSpan(row + x0, x1 - x0, fill);
            }
            continue;
        }
        if (!ready) {
            prepare();
        }
        // Unclipped on the left, the span starts where it is drawn.
        const int xs = spanLeft >= clipLeft ? x0 : std::min(Ceil(spanLeft - 0.5f), x0);
        const int skip = x0 - xs;
        const float fx = static_cast<float>(xs) + 0.5f - p0.x;
        const float fy = yc - p0.y;
        const int n = x1 - x0;
        // One colour with a fading alpha (a soft edge): only the alpha runs along the span.
        if (!image && oneTone) {
            BlendAlphaRamp(row + x0, n, fill, ra.Start(fx, fy, skip), ra.step);
            continue;
        }
        const U32x4 start = colour.Start(fx, fy, skip);
        if (!image && opaque) {
            GradientSpan(row + x0, n, start, steps);
            continue;
        }
        // Source pixels a chunk at a time, then blended (a blend of alpha 0 leaves a pixel, of 255 replaces it).
        std::array<std::uint32_t, SPAN_CHUNK> source;
        if (!image) {
            const U32x4 chunkStep = colour.step * static_cast<std::uint32_t>(SPAN_CHUNK);
            U32x4 at = start;
            for (int x = x0; x < x1; x += SPAN_CHUNK) {
                const int count = std::min(SPAN_CHUNK, x1 - x);
                GradientSpan(source.data(), count, at, steps);
                BlendPixels(row + x, source.data(), count);
                at += chunkStep;
            }
            continue;
        }
        int b = static_cast<int>(start[0]);
        int g = static_cast<int>(start[1]);
        int r = static_cast<int>(start[2]);
        int a = static_cast<int>(start[3]);
        const int sb = static_cast<int>(colour.step[0]);
        const int sg = static_cast<int>(colour.step[1]);
        const int sr = static_cast<int>(colour.step[2]);
        const int sa = static_cast<int>(colour.step[3]);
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

bool SoftwareRaster::ReadBack()
{
    if (m_attached) {
        return true;
    }
    SDL_Renderer* renderer = Renderer::Handle();
    if (!renderer || m_pixels.empty()) {
        return false;
    }
    if (SDL_RenderReadPixels(renderer, nullptr, FORMAT, m_pixels.data(), m_width * 4) != 0) {
        spdlog::error("World pass could not read the screen: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool SoftwareRaster::CanCopyTo(const SDL_Surface* surface, glm::ivec2 size)
{
    return surface && surface->format && surface->format->format == FORMAT && !SDL_MUSTLOCK(surface) &&
           surface->pixels && surface->w == size.x && surface->h == size.y && surface->pitch % 4 == 0;
}

bool SoftwareRaster::CopyRowsTo(SDL_Surface* surface, int y0, int y1) const
{
    if (m_attached || !CanCopyTo(surface, {m_width, m_height})) {
        return false;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height);
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = m_pixels.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        std::copy(row, row + m_width, reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) *
                                                                                          surface->pitch));
    }
    return true;
}

bool SoftwareRaster::Present()
{
    if (m_attached || m_pixels.empty() || !Renderer::IsReady()) {
        return false;
    }
    std::vector<std::uint32_t>& shown = m_copyShown ? m_copy : m_pixels;
    if (!m_texture || !m_texture->Handle()) {
        const SurfacePtr wrap(SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), m_width, m_height, 32, m_width * 4,
                                                                 FORMAT));
        m_texture = wrap ? Texture::FromSurface(wrap.get(), "world") : nullptr;
        if (!m_texture) {
            return false;
        }
    } else {
        Uint32 format = 0;
        SDL_QueryTexture(m_texture->Handle(), &format, nullptr, nullptr, nullptr);
        const void* pixels = shown.data();
        if (format != FORMAT) {
            m_converted.resize(shown.size());
            SDL_ConvertPixels(m_width, m_height, FORMAT, shown.data(), m_width * 4, format, m_converted.data(),
                              m_width * 4);
            pixels = m_converted.data();
        }
        if (SDL_UpdateTexture(m_texture->Handle(), nullptr, pixels, m_width * 4) != 0) {
            spdlog::error("World pass could not upload its picture: {}", SDL_GetError());
            return false;
        }
    }
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    const std::array<SDL_Vertex, 4> quad{SDL_Vertex{{0.0f, 0.0f}, Renderer::WHITE, {0.0f, 0.0f}},
                                         SDL_Vertex{{w, 0.0f}, Renderer::WHITE, {1.0f, 0.0f}},
                                         SDL_Vertex{{w, h}, Renderer::WHITE, {1.0f, 1.0f}},
                                         SDL_Vertex{{0.0f, h}, Renderer::WHITE, {0.0f, 1.0f}}};
    constexpr std::array<int, 6> QUAD_INDICES{0, 1, 2, 0, 2, 3};
    const SDL_BlendMode previous = Renderer::BlendMode();
    Renderer::SetBlendMode(SDL_BLENDMODE_NONE);
    const bool ok = Renderer::DrawGeometry(m_texture.get(), quad, QUAD_INDICES);
    Renderer::SetBlendMode(previous);
    return ok;
}

}  // namespace eng
