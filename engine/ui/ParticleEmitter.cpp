/*
 * Emits particles into a fixed pool, steps them and writes one quad for each to the canvas mesh.
 * Play resets the clock and fires the bursts due at once; Update then hands the frame's time to
 * Simulate, which emits later bursts and the steady rate through Emit, and ages and moves what is
 * alive. PopulateMesh draws the live particles with their size and colour curves applied.
 * Emission, simulation and drawing share one invariant: the first m_alive entries of m_particles
 * are live and the rest are free slots.
 */
#include "engine/ui/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(ParticleEmitter)

namespace {

// Orders the two ends first, so a range written as [max, min] works like [min, max].
float Between(glm::vec2 range) { return Random::Range(std::min(range.x, range.y), std::max(range.x, range.y)); }

}  // namespace

ParticleEmitter::ParticleEmitter() { SetRaycastTarget(false); }

void ParticleEmitter::Load(const nlohmann::json& s)
{
    Graphic::Load(s);
    // Applied after Graphic::Load, so that a missing key leaves the emitter without raycasts
    // whatever the base set.
    SetRaycastTarget(UIJson::Bool(s, "raycastTarget", false));
    spriteName = UIJson::String(s, "sprite", spriteName);
    playOnAwake = UIJson::Bool(s, "playOnAwake", playOnAwake);
    loop = UIJson::Bool(s, "loop", loop);
    duration = std::max(0.0f, UIJson::Float(s, "duration", duration));
    rate = std::max(0.0f, UIJson::Float(s, "rate", rate));
    if (const auto b = s.find("bursts"); b != s.end() && b->is_array()) {
        for (const nlohmann::json& burst : *b) {
            if (burst.is_object()) {
                bursts.push_back(Burst{UIJson::Float(burst, "time", 0.0f), UIJson::Int(burst, "count", 0)});
            }
        }
    }
    // The shorthand adds a burst at time 0 beside those of the list; it does not replace them.
    if (const int burst = UIJson::Int(s, "burst", 0); burst > 0) {
        bursts.push_back(Burst{0.0f, burst});
    }
    lifetime = UIJson::Range(s, "lifetime", lifetime);
    speed = UIJson::Range(s, "speed", speed);
    size = UIJson::Range(s, "size", size);
    rotation = UIJson::Range(s, "rotation", rotation);
    angularVelocity = UIJson::Range(s, "angularVelocity", angularVelocity);
    angle = UIJson::Float(s, "angle", angle);
    spread = UIJson::Float(s, "spread", spread);
    gravity = UIJson::Vec2(s, "gravity", gravity);
    drag = std::max(0.0f, UIJson::Float(s, "drag", drag));
    // Keys are kept in the order given, and entries of another shape are skipped. SizeAt and
    // ColourAt scan from the front without sorting, so times must ascend.
    if (const auto curve = s.find("sizeOverLife"); curve != s.end() && curve->is_array()) {
        for (const nlohmann::json& k : *curve) {
            if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
                sizeOverLife.emplace_back(k[0].get<float>(), k[1].get<float>());
            }
        }
    }
    if (const auto curve = s.find("colorOverLife"); curve != s.end() && curve->is_array()) {
        for (const nlohmann::json& k : *curve) {
            if (k.is_array() && k.size() == 2 && k[0].is_number()) {
                if (const auto c = UIJson::ColourValue(k[1])) {
                    colorOverLife.emplace_back(k[0].get<float>(), *c);
                }
            }
        }
    }
    maxParticles = std::clamp(UIJson::Int(s, "maxParticles", maxParticles), 1, 10000);
    unscaledTime = UIJson::Bool(s, "unscaledTime", unscaledTime);
    worldSpace = UIJson::Bool(s, "worldSpace", worldSpace);
}

void ParticleEmitter::Awake()
{
    // The pool is sized before Play, which may emit straight away.
    m_particles.resize(static_cast<std::size_t>(std::max(1, maxParticles)));
    if (playOnAwake) {
        Play();
    }
}

void ParticleEmitter::SetSprite(std::shared_ptr<Sprite> sprite)
{
    m_sprite = std::move(sprite);
    // Forgetting the pending name keeps PopulateMesh from later replacing this sprite with the one
    // from the settings.
    spriteName.clear();
    SetVerticesDirty();
}

// Restarts the clock and the rate remainder but leaves live particles alone; call Clear first for
// an empty start. Bursts at time 0 or earlier fire here because the first test in Simulate passes
// only times above 0.
void ParticleEmitter::Play()
{
    m_playing = true;
    m_time = 0.0f;
    m_rateDebt = 0.0f;
    for (const Burst& b : bursts) {
        if (b.time <= 0.0f) {
            Emit(b.count);
        }
    }
}

void ParticleEmitter::Stop() { m_playing = false; }

void ParticleEmitter::Clear()
{
    m_alive = 0;
    m_changed = true;
}

// Local-space particles start at the origin, which is the element's pivot; world-space ones start
// at the element's current world position.
glm::vec2 ParticleEmitter::EmitterPosition() const
{
    const glm::vec3 p = worldSpace ? transform().position() : glm::vec3(0.0f);
    return {p.x, p.y};
}

void ParticleEmitter::Emit(int count)
{
    // maxParticles is public and Emit may run before Awake, so the pool is brought to size here
    // too. Shrinking it drops live particles from the end.
    if (m_particles.size() != static_cast<std::size_t>(std::max(1, maxParticles))) {
        m_particles.resize(static_cast<std::size_t>(std::max(1, maxParticles)));
        m_alive = std::min(m_alive, maxParticles);
    }
    const glm::vec2 origin = EmitterPosition();
    // Once the pool is full the rest of the request is dropped, and a count of zero or less emits
    // nothing.
    for (int i = 0; i < count && m_alive < maxParticles; ++i) {
        Particle& p = m_particles[static_cast<std::size_t>(m_alive++)];
        // The spread is centred on the angle: angle 90 with spread 60 gives directions from 60 to
        // 120 degrees.
        const float direction = glm::radians(angle + Random::Range(-spread * 0.5f, spread * 0.5f));
        const float v = Between(speed);
        p.position = origin;
        p.velocity = glm::vec2(std::cos(direction), std::sin(direction)) * v;
        p.age = 0.0f;
        // The floor keeps life above zero, since PopulateMesh divides the age by it.
        p.life = std::max(0.01f, Between(lifetime));
        p.size = Between(size);
        p.rotation = Between(rotation);
        p.spin = Between(angularVelocity);
    }
    m_changed = true;
}

void ParticleEmitter::Update() { Simulate(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleEmitter::Simulate(float dt)
{
    if (dt <= 0.0f) {
        return;
    }
    if (m_playing) {
        const float before = m_time;
        m_time += dt;
        for (const Burst& b : bursts) {
            // The window excludes its start and includes its end, so a burst on the boundary
            // between two steps fires in only one of them.
            if (b.time > 0.0f && b.time > before && b.time <= m_time) {
                Emit(b.count);
            }
        }
        // The fraction of a particle is carried over: at rate 10 and dt 0.25 the debt is 2.5, so 2
        // are emitted and 0.5 stays; the next step reaches 3.0 and emits 3.
        m_rateDebt += rate * dt;
        const int due = static_cast<int>(m_rateDebt);
        m_rateDebt -= static_cast<float>(due);
        Emit(due);
        if (m_time >= duration) {
            // The overshoot carries into the next round: with duration 2, a clock of 2.1 wraps to
            // 0.1 and bursts up to 0.1 fire again, those at time 0 included. A zero duration must
            // not reach fmod, so it ends the emission even when looping.
            if (loop && duration > 0.0f) {
                m_time = std::fmod(m_time, duration);
                for (const Burst& b : bursts) {
                    if (b.time <= m_time) {
                        Emit(b.count);
                    }
                }
            } else {
                m_playing = false;
            }
        }
    }
    // Exponential damping composes across steps: two steps of dt / 2 scale a velocity by the same
    // factor as one of dt. Drag 2 over 0.5 seconds leaves about 37 percent.
    const float damping = drag > 0.0f ? std::exp(-drag * dt) : 1.0f;
    // Particles emitted above are already in the live range, so they age and move by the whole
    // step too.
    for (int i = 0; i < m_alive;) {
        Particle& p = m_particles[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle takes the place of the dead one.
            p = m_particles[static_cast<std::size_t>(--m_alive)];
            // The index stays put, because the particle just moved into this slot has not been
            // stepped yet.
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * damping;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
    m_changed = m_changed || m_alive > 0;
}

// Gives a factor on the particle's own size, 1 without a curve. Before the first key and after the
// last, the end values hold; between keys it is linear, so (0, 1) and (1, 0) give 0.75 at t =
// 0.25.
float ParticleEmitter::SizeAt(float t) const
{
    if (sizeOverLife.empty()) {
        return 1.0f;
    }
    if (t <= sizeOverLife.front().first) {
        return sizeOverLife.front().second;
    }
    for (std::size_t i = 1; i < sizeOverLife.size(); ++i) {
        const auto& [t1, v1] = sizeOverLife[i];
        if (t <= t1) {
            const auto& [t0, v0] = sizeOverLife[i - 1];
            // The test keeps the division away from a span of zero or less; the later key's value
            // is used instead.
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    }
    return sizeOverLife.back().second;
}

// Works as SizeAt does, on all four channels, alpha included; without a curve the result is opaque
// white.
glm::vec4 ParticleEmitter::ColourAt(float t) const
{
    if (colorOverLife.empty()) {
        return glm::vec4(1.0f);
    }
    if (t <= colorOverLife.front().first) {
        return colorOverLife.front().second;
    }
    for (std::size_t i = 1; i < colorOverLife.size(); ++i) {
        const auto& [t1, c1] = colorOverLife[i];
        if (t <= t1) {
            const auto& [t0, c0] = colorOverLife[i - 1];
            return t1 > t0 ? c0 + (c1 - c0) * ((t - t0) / (t1 - t0)) : c1;
        }
    }
    return colorOverLife.back().second;
}

bool ParticleEmitter::MeshOutOfDate(float /*canvasScale*/) const
{
    // A named sprite that is still unloaded also counts, so the mesh is built again once the
    // renderer is ready to load it.
    return m_changed || (!m_sprite && !spriteName.empty() && Renderer::IsReady());
}

void ParticleEmitter::PopulateMesh(UIMesh& mesh, const UIRect& /*rect*/, float /*canvasScale*/)
{
    m_changed = false;
    if (!m_sprite && !spriteName.empty() && Renderer::IsReady()) {
        m_sprite = Sprite::Load(spriteName);
        // Cleared whatever the load returned, so a failed one is not tried again on each rebuild
        // and the particles are drawn without a texture.
        spriteName.clear();
    }
    mesh.UseTexture(m_sprite ? m_sprite->texture() : nullptr);
    const glm::vec4 uv = m_sprite ? m_sprite->OuterUV() : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    // World-space particles are drawn back in the element's own space.
    glm::mat4 toLocal(1.0f);
    if (worldSpace) {
        toLocal = transform().worldToLocalMatrix();
    }
    for (int i = 0; i < m_alive; ++i) {
        const Particle& p = m_particles[static_cast<std::size_t>(i)];
        // Stays below 1, because Simulate removes a particle once its age reaches its life.
        const float t = p.age / p.life;
        const float half = p.size * SizeAt(t) * 0.5f;
        const glm::vec4 colour = ColourAt(t);
        glm::vec2 centre = p.position;
        // Only the centre is converted; size and rotation are applied afterwards in the element's
        // own space.
        if (worldSpace) {
            const glm::vec4 local = toLocal * glm::vec4(centre, 0.0f, 1.0f);
            centre = {local.x, local.y};
        }
        // ax and ay are the quad's half-width and half-height vectors, turned by the rotation. A
        // half of 8 gives (8, 0) and (0, 8) at 0 degrees, and (0, 8) and (-8, 0) at 90.
        const float c = std::cos(glm::radians(p.rotation)) * half;
        const float s = std::sin(glm::radians(p.rotation)) * half;
        const glm::vec2 ax{c, s};
        const glm::vec2 ay{-s, c};
        // Corners run lower-left, upper-left, upper-right, lower-right before rotation; the lower
        // ones take uv.w because v grows downwards in the texture.
        const int base = mesh.AddVertex(UIVertex{centre - ax - ay, {uv.x, uv.w}, colour, 1.0f});
        mesh.AddVertex(UIVertex{centre - ax + ay, {uv.x, uv.y}, colour, 1.0f});
        mesh.AddVertex(UIVertex{centre + ax + ay, {uv.z, uv.y}, colour, 1.0f});
        mesh.AddVertex(UIVertex{centre + ax - ay, {uv.z, uv.w}, colour, 1.0f});
        mesh.AddTriangle(base, base + 1, base + 2);
        mesh.AddTriangle(base + 2, base + 3, base);
    }
}

}  // namespace eng
