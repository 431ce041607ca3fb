#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Sprite;

// A small particle system drawn in its canvas with the element's sprite: bursts and a steady rate while
// it plays, each particle with a lifetime, a speed in a direction within `spread` degrees of `angle`
// (90 = up), gravity, a spin, and size and colour curves over its life. Local space (particles move
// with the element) or world space (they stay where they were emitted). A fixed pool of maxParticles:
// nothing is allocated while it runs.
// Prefab settings: sprite, playOnAwake, loop, duration, rate, bursts [{"time", "count"}] (or burst: n),
// lifetime, speed, size, rotation, angularVelocity ([min, max] or one number each), angle, spread,
// gravity [x, y], drag, sizeOverLife [[t, scale], ...], colorOverLife [[t, colour], ...], maxParticles,
// unscaledTime, worldSpace, plus the Graphic ones (raycastTarget defaults to false here).
class ParticleEmitter : public Graphic {
    ENG_COMPONENT("ParticleEmitter")

public:
    ParticleEmitter();

    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void Update() override;

    struct Burst {
        float time = 0.0f;
        int count = 0;
    };

    std::string spriteName;
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1.0f;
    float rate = 0.0f;  // particles per second while playing
    std::vector<Burst> bursts;
    glm::vec2 lifetime{1.0f, 1.0f};
    glm::vec2 speed{100.0f, 200.0f};
    glm::vec2 size{16.0f, 16.0f};
    glm::vec2 rotation{0.0f, 0.0f};
    glm::vec2 angularVelocity{0.0f, 0.0f};
    float angle = 90.0f;
    float spread = 360.0f;
    glm::vec2 gravity{0.0f, 0.0f};
    float drag = 0.0f;
    std::vector<std::pair<float, float>> sizeOverLife;
    std::vector<std::pair<float, glm::vec4>> colorOverLife;
    int maxParticles = 100;
    bool unscaledTime = false;
    bool worldSpace = false;

    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return m_playing; }
    // Playing, or particles still alive.
    bool IsAlive() const { return m_playing || m_alive > 0; }
    int particleCount() const { return m_alive; }

    void SetSprite(std::shared_ptr<Sprite> sprite);
    // One simulation step (Update passes the frame's time).
    void Simulate(float seconds);

protected:
    void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) override;
    bool MeshOutOfDate(float canvasScale) const override;

private:
    struct Particle {
        glm::vec2 position{0.0f};
        glm::vec2 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
        float size = 1.0f;
        float rotation = 0.0f;
        float spin = 0.0f;
    };

    float SizeAt(float t) const;
    glm::vec4 ColourAt(float t) const;
    glm::vec2 EmitterPosition() const;

    std::vector<Particle> m_particles;  // m_alive live ones first
    int m_alive = 0;
    bool m_playing = false;
    float m_time = 0.0f;
    float m_rateDebt = 0.0f;
    std::shared_ptr<Sprite> m_sprite;
    bool m_changed = false;
};

}  // namespace eng
