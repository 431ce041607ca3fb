#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace sfx {

// A mono buffer of float samples in [-1, 1] at a fixed rate.
class Wave {
public:
    Wave(int sampleRate, double seconds);

    int SampleRate() const { return m_rate; }
    std::size_t Size() const { return m_samples.size(); }
    double Seconds() const { return static_cast<double>(m_samples.size()) / m_rate; }
    std::size_t IndexOf(double seconds) const;

    float& operator[](std::size_t i) { return m_samples[i]; }
    float operator[](std::size_t i) const { return m_samples[i]; }
    std::vector<float>& Samples() { return m_samples; }
    const std::vector<float>& Samples() const { return m_samples; }

    // Adds another wave starting at a time; with wrap the part past the end folds back to the start,
    // which is what keeps a music loop seamless.
    void Mix(const Wave& other, double atSeconds, float gain, bool wrap = false);

    float Peak() const;
    // Scales so the loudest sample sits at the given peak.
    void Normalize(float peak);
    // Linear ramps at both ends so playback never starts or stops on a click.
    void Fade(double inSeconds, double outSeconds);

    bool WriteWav(const std::filesystem::path& file) const;

private:
    int m_rate;
    std::vector<float> m_samples;
};

}  // namespace sfx
