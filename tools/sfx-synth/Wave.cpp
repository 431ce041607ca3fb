/*
 * Implements the sample buffer that sounds are built in, from silence through mixing, levelling
 * and fading to a 16-bit mono WAV file. Times in seconds become sample positions through IndexOf,
 * which rounds to the nearest sample. Samples stay unclamped floats while being worked on, so sums
 * may pass full scale; only WriteWav limits them.
 */
#include "Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sfx {

Wave::Wave(int sampleRate, double seconds)
    : m_rate(sampleRate), m_samples(static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * sampleRate)), 0.0F)
{
}

std::size_t Wave::IndexOf(double seconds) const
{
    // Negative times become 0, but the result can lie past the end, so callers must bound it. At
    // 44100 Hz, 0.5 s gives 22050.
    return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * m_rate));
}

// Adds sample for sample without resampling, so both waves should share one rate.
void Wave::Mix(const Wave& other, double atSeconds, float gain, bool wrap)
{
    if (m_samples.empty()) {
        return;
    }
    const std::size_t start = IndexOf(atSeconds);
    for (std::size_t i = 0; i < other.Size(); ++i) {
        std::size_t at = start + i;
        if (at >= m_samples.size()) {
            if (!wrap) {
                break;
            }
            // In a 10-sample buffer, position 11 lands on 1; the modulo also copes with a source
            // longer than the whole buffer.
            at %= m_samples.size();
        }
        m_samples[at] += other[i] * gain;
    }
}

float Wave::Peak() const
{
    float peak = 0.0F;
    for (const float s : m_samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

void Wave::Normalize(float peak)
{
    const float current = Peak();
    // Silence has no peak to scale from, and dividing by it would fail.
    if (current <= 0.0F) {
        return;
    }
    const float scale = peak / current;
    for (float& s : m_samples) {
        s *= scale;
    }
}

void Wave::Fade(double inSeconds, double outSeconds)
{
    const std::size_t n = m_samples.size();
    const std::size_t fadeIn = std::min(n, IndexOf(inSeconds));
    const std::size_t fadeOut = std::min(n, IndexOf(outSeconds));
    for (std::size_t i = 0; i < fadeIn; ++i) {
        m_samples[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    }
    // Counts back from the end, so the very last sample is multiplied by 0. Where the two ramps
    // overlap, both apply.
    for (std::size_t i = 0; i < fadeOut; ++i) {
        m_samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
    }
}

namespace {

void PutU32(std::ofstream& out, std::uint32_t v)
{
    // Shifting out the low byte first gives the little-endian order WAV needs, whatever the host's
    // byte order.
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.write(bytes, 4);
}

void PutU16(std::ofstream& out, std::uint16_t v)
{
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(bytes, 2);
}

}  // namespace

bool Wave::WriteWav(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(m_samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    PutU32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, static_cast<std::uint32_t>(m_rate));
    PutU32(out, static_cast<std::uint32_t>(m_rate * 2));
    PutU16(out, 2);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (const float s : m_samples) {
        // Without the clamp, a sample beyond full scale would not fit in 16 bits and could wrap
        // into a loud click.
        const float clamped = std::clamp(s, -1.0F, 1.0F);
        const auto v = static_cast<std::int16_t>(std::lround(clamped * 32767.0F));
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    return static_cast<bool>(out);
}

}  // namespace sfx
