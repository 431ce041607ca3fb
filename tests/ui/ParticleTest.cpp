/*
 * Checks how a particle emitter counts, caps and retires its particles as frames go by, and that
 * the UI component names can be used in prefabs. Emitters are built from JSON through the prefab
 * path, so reading the settings is tested along with the behaviour.
 */
#include <memory>

#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/ui/ParticleEmitter.h"

namespace uitest {
namespace {

using eng::ParticleEmitter;

class ParticleTest : public UITest {
protected:
    ParticleEmitter& Make(const char* settings)
    {
        nlohmann::json node = nlohmann::json::parse(R"({"name": "Fx", "components": [{"type": "RectTransform"}]})");
        nlohmann::json emitter = nlohmann::json::parse(settings);
        // The type is filled in before push_back copies the object into the node, so the tests
        // pass the emitter's settings alone.
        emitter["type"] = "ParticleEmitter";
        node["components"].push_back(emitter);
        eng::Canvas& canvas = MakeCanvas();
        eng::GameObject* fx = eng::Prefab::Instantiate(std::make_shared<const nlohmann::json>(node), &canvas.transform());
        return *fx->GetComponent<ParticleEmitter>();
    }
};

TEST_F(ParticleTest, BurstsLiveTheirLifetimeAndStopAtTheCap)
{
    // Lifetimes are drawn from a range, so a fixed seed keeps each run the same.
    eng::Random::Seed(7);
    ParticleEmitter& fx = Make(R"({"burst": 30, "lifetime": [0.5, 1.0], "speed": 100, "maxParticles": 20,
                                   "gravity": [0, -500], "sizeOverLife": [[0, 1], [1, 0]]})");
    EXPECT_EQ(fx.particleCount(), 20);  // 30 asked for, 20 room
    // Two triangles per particle.
    EXPECT_EQ(fx.Mesh(1.0f).TriangleCount(), 40);
    Frame(20);  // a third of a second: none has lived its shortest life yet
    EXPECT_EQ(fx.particleCount(), 20);
    // 65 frames in all, about 1.08 seconds, against a longest life of 1.0.
    Frame(45);  // past the longest
    EXPECT_EQ(fx.particleCount(), 0);
    EXPECT_FALSE(fx.IsAlive());
    EXPECT_EQ(fx.Mesh(1.0f).TriangleCount(), 0);
}

TEST_F(ParticleTest, RateEmitsSteadilyWhileItPlays)
{
    // Particles live 10 seconds and the cap is 500, so neither can affect the counts.
    ParticleEmitter& fx = Make(R"({"rate": 30, "duration": 1.0, "lifetime": 10, "maxParticles": 500,
                                   "bursts": [{"time": 0.5, "count": 5}]})");
    Frame(30);
    // Half a second at 30 per second gives 15, and the burst timed at 0.5 must already have fired
    // on this frame.
    EXPECT_EQ(fx.particleCount(), 15 + 5);
    Frame(40);  // the duration is over: no more particles, the old ones live on
    EXPECT_EQ(fx.particleCount(), 30 + 5);
    // The two questions differ here: emission has ended, yet 35 particles still need updating and
    // drawing.
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_TRUE(fx.IsAlive());
    fx.Clear();
    EXPECT_EQ(fx.particleCount(), 0);
}

// Uses no fixture, so the names have to be registered without any test setup.
TEST(UIComponentRegistryTest, EveryComponentIsRegisteredForPrefabs)
{
    for (const char* name : {"RectTransform", "Canvas", "CanvasScaler", "Image", "RawImage", "Label", "Button",
                             "Toggle", "AlphaGroup", "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup",
                             "LayoutElement", "RectMask", "EventSystem", "EventTrigger", "GraphicRaycaster", "Animator",
                             "ParticleEmitter"}) {
        EXPECT_TRUE(eng::ComponentRegistry::Has(name)) << name;
    }
}

}  // namespace
}  // namespace uitest
