#pragma once

#include <cstddef>
#include <vector>

namespace sfx {

class Wave;

// A small room: parallel damped combs into series all-passes.
class Reverb {
public:
    Reverb(int sampleRate, float roomSize, float damping);

    // Adds the wet signal in place. With loop the wave is treated as endlessly repeating, so the tail
    // of its end rings on into its start.
    void Apply(Wave& wave, float wet, bool loop) const;

private:
    int m_rate;
    float m_feedback;
    float m_damping;
};

}  // namespace sfx
