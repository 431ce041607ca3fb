#pragma once

namespace sfx {

// A second-order filter section (the usual cookbook shapes), run one sample at a time so a recipe can
// sweep its frequency while it plays.
class Biquad {
public:
    enum class Shape { LowPass, HighPass, BandPass };

    Biquad(Shape shape, double sampleRate, double frequency, double q);

    void SetFrequency(double frequency);
    float Process(float x);

private:
    void Update();

    Shape m_shape;
    double m_rate;
    double m_frequency;
    double m_q;
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

}  // namespace sfx
