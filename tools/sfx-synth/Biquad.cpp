/*
 * Runs a recursive filter whose coefficients are recomputed on a frequency change while its sample
 * history is kept, so a sweep carries on without a restart. Samples must be fed in order, and one
 * object serves one signal.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sfx {

Biquad::Biquad(Shape shape, double sampleRate, double frequency, double q)
    : m_shape(shape), m_rate(sampleRate), m_frequency(frequency), m_q(q)
{
    Update();
}

void Biquad::SetFrequency(double frequency)
{
    m_frequency = frequency;
    Update();
}

void Biquad::Update()
{
    // Keeps w at or below 0.9 pi, short of half the sample rate: at 44100 Hz the ceiling is 19845
    // Hz.
    const double f = std::clamp(m_frequency, 10.0, m_rate * 0.45);
    const double w = 2.0 * std::numbers::pi * f / m_rate;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * m_q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (m_shape) {
    case Shape::LowPass:
        b0 = (1.0 - cosw) / 2.0;
        b1 = 1.0 - cosw;
        b2 = b0;
        break;
    case Shape::HighPass:
        b0 = (1.0 + cosw) / 2.0;
        b1 = -(1.0 + cosw);
        b2 = b0;
        break;
    case Shape::BandPass:
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
        break;
    }
    const double a0 = 1.0 + alpha;
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = -2.0 * cosw / a0;
    m_a2 = (1.0 - alpha) / a0;
}

float Biquad::Process(float x)
{
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    // The older values move first; the other order would lose them.
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return static_cast<float>(y);
}

}  // namespace sfx
