#include "engine/render/TintBlend.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

// Four pixels, or eight 16-bit halves of them. Plain vector types: g++ and clang lower them to SSE2 here and to
// wasm SIMD in the browser.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Halves8 = std::uint16_t __attribute__((vector_size(16)));

constexpr std::uint32_t LOW_BYTE_PAIRS = 0x00ff00ffu;

// x / 255 rounded down, exact for every product of two bytes: the high half of x * 0x8081 shifted by 7 where SSE2
// has that multiply (half the steps), else a shift-and-add.
inline Halves8 DivideBy255(Halves8 x)
{
#if defined(__SSE2__)
    return reinterpret_cast<Halves8>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(x), _mm_set1_epi16(static_cast<short>(0x8081)))) >> 7;
#else
    return (x + 1 + (x >> 8)) >> 8;
#endif
}

inline Pixels4 LoadFour(const std::uint32_t* p)
{
    Pixels4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreFour(std::uint32_t* p, Pixels4 v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

bool TintBlend::For(const SDL_PixelFormat& format, SDL_Color tint, TintBlend& out)
{
    if (format.BytesPerPixel != 4 || format.Amask != 0xff000000u || format.Gmask != 0x0000ff00u) {
        return false;
    }
    const bool redLow = format.Rmask == 0x000000ffu && format.Bmask == 0x00ff0000u;
    const bool blueLow = format.Bmask == 0x000000ffu && format.Rmask == 0x00ff0000u;
    if (!redLow && !blueLow) {
        return false;
    }
    out.m_low0 = redLow ? tint.r : tint.b;
    out.m_high0 = redLow ? tint.b : tint.r;
    out.m_low8 = tint.g;
    out.m_high8 = tint.a;
    return true;
}

namespace {

// Four pixels: each channel tinted, the colours times the tinted alpha, then over the pixels under them. The
// channels go in 16-bit halves, two to a 32-bit lane (a product of two bytes fits a half).
struct TintKernel {
    Halves8 tint0;  // of the low-byte pair (pixel & 0x00ff00ff)
    Halves8 tint8;  // of the pair above it; its high halves tint alpha

    Pixels4 operator()(Pixels4 src, Pixels4 dst) const
    {
        const Halves8 low = DivideBy255(reinterpret_cast<Halves8>(src & LOW_BYTE_PAIRS) * tint0);
        const Halves8 high = DivideBy255(reinterpret_cast<Halves8>((src >> 8) & LOW_BYTE_PAIRS) * tint8);
        const Pixels4 alpha = reinterpret_cast<Pixels4>(high) >> 16;
        const Pixels4 both = alpha | (alpha << 16);
        // Alpha itself is not multiplied by alpha: times 255 it stays.
        const Halves8 premulLow = DivideBy255(low * reinterpret_cast<Halves8>(both));
        const Halves8 premulHigh = DivideBy255(high * reinterpret_cast<Halves8>(alpha | 0x00ff0000u));
        const Halves8 rest = reinterpret_cast<Halves8>(LOW_BYTE_PAIRS - both);
        const Halves8 outLow = premulLow + DivideBy255(reinterpret_cast<Halves8>(dst & LOW_BYTE_PAIRS) * rest);
        const Halves8 outHigh = premulHigh + DivideBy255(reinterpret_cast<Halves8>((dst >> 8) & LOW_BYTE_PAIRS) * rest);
        return reinterpret_cast<Pixels4>(outLow) | (reinterpret_cast<Pixels4>(outHigh) << 8);
    }
};

template <typename Source>
void BlendRow(const TintKernel& kernel, std::uint32_t* dst, int count, Source source)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const Pixels4 a = kernel(source(i), LoadFour(dst + i));
        const Pixels4 b = kernel(source(i + 4), LoadFour(dst + i + 4));
        StoreFour(dst + i, a);
        StoreFour(dst + i + 4, b);
    }
    for (; i < count; i += 4) {
        // The last few through a copy, so no pixel past the end is read or written.
        const int n = count - i < 4 ? count - i : 4;
        std::uint32_t under[4] = {};
        std::memcpy(under, dst + i, static_cast<std::size_t>(n) * 4);
        std::uint32_t out[4];
        StoreFour(out, kernel(source(i, n), LoadFour(under)));
        std::memcpy(dst + i, out, static_cast<std::size_t>(n) * 4);
    }
}

TintKernel TintKernelOf(std::uint16_t low0, std::uint16_t high0, std::uint16_t low8, std::uint16_t high8)
{
    return TintKernel{Halves8{low0, high0, low0, high0, low0, high0, low0, high0},
                  Halves8{low8, high8, low8, high8, low8, high8, low8, high8}};
}

}  // namespace

void TintBlend::Span(std::uint32_t* dst, const std::uint32_t* src, int count) const
{
    struct FromSpan {
        const std::uint32_t* src;
        Pixels4 operator()(int i) const { return LoadFour(src + i); }
        Pixels4 operator()(int i, int n) const
        {
            std::uint32_t part[4] = {};
            std::memcpy(part, src + i, static_cast<std::size_t>(n) * 4);
            return LoadFour(part);
        }
    };
    BlendRow(TintKernelOf(m_low0, m_high0, m_low8, m_high8), dst, count, FromSpan{src});
}

void TintBlend::Fill(std::uint32_t* dst, std::uint32_t pixel, int count) const
{
    struct Constant {
        Pixels4 pixels;
        Pixels4 operator()(int) const { return pixels; }
        Pixels4 operator()(int, int) const { return pixels; }
    };
    BlendRow(TintKernelOf(m_low0, m_high0, m_low8, m_high8), dst, count, Constant{Pixels4{pixel, pixel, pixel, pixel}});
}

}  // namespace eng
