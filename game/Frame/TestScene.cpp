/*
 * Builds a small demo scene from inline JSON and draws it through one render pass. TestDisc turns
 * its transform into a triangle fan, TestSpinner changes the angle and colour of the disc on the
 * same object, and tweens move and scale the other two discs. The pass collects the discs anew
 * each frame, batches them into one draw call and puts the caption on top. The caption texture and
 * its font are kept between frames.
 */
#include "Frame/TestScene.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <spdlog/spdlog.h>

#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/app/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/res/Resources.h"

namespace {

// A filled disc drawn in screen space; its transform's x/y are fractions of the screen.
class TestDisc : public eng::Component {
    ENG_COMPONENT("TestDisc")
public:
    SDL_Color colour{120, 200, 90, 255};
    float radius = 0.08f;  // of the screen width

    void Load(const nlohmann::json& s) override
    {
        // A missing radius keeps the default. A colour needs at least three entries to replace the
        // default; alpha is set to 255 and a fourth entry is ignored.
        radius = s.value("radius", radius);
        if (const auto c = s.find("colour"); c != s.end() && c->is_array() && c->size() >= 3) {
            colour = {(*c)[0].get<Uint8>(), (*c)[1].get<Uint8>(), (*c)[2].get<Uint8>(), 255};
        }
    }

    void Draw(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) const
    {
        const glm::ivec2 screen = eng::Platform::ScreenSize();
        const glm::vec3 p = transform().position();
        const float s = transform().lossyScale().x;
        const float r = radius * static_cast<float>(screen.x) * s;
        // World y grows upwards and screen y downwards, hence the flip: a disc at y 0.62 on a
        // screen 1000 pixels high is centred 380 pixels from the top.
        const SDL_FPoint centre{p.x * static_cast<float>(screen.x), (1.0f - p.y) * static_cast<float>(screen.y)};
        constexpr int SEGMENTS = 48;
        // Indices are relative to what earlier discs have already appended, so several discs can
        // share the two lists.
        const int base = static_cast<int>(vertices.size());
        SDL_Color rim{static_cast<Uint8>(colour.r * 0.7f), static_cast<Uint8>(colour.g * 0.7f),
                      static_cast<Uint8>(colour.b * 0.7f), colour.a};
        vertices.push_back({centre, colour, {0, 0}});
        // The angle shifts each rim point, but is subtracted again inside the sine, so the five
        // bumps stay fixed to the disc and turn with it.
        const float spin = glm::radians(transform().eulerAngles().z);
        // The loop includes SEGMENTS itself, giving 49 rim points for 48 triangles. The last point
        // repeats the first position, so the final triangle (base, base + 48, base + 49) closes
        // the circle without a wrap-around index.
        for (int i = 0; i <= SEGMENTS; ++i) {
            const float a = spin + glm::two_pi<float>() * static_cast<float>(i) / SEGMENTS;
            // A little wave on the rim makes rotation visible.
            const float rr = r * (1.0f + 0.06f * std::sin(5.0f * a - 5.0f * spin));
            vertices.push_back({{centre.x + rr * std::cos(a), centre.y + rr * std::sin(a)}, rim, {0, 0}});
        }
        for (int i = 0; i < SEGMENTS; ++i) {
            indices.insert(indices.end(), {base, base + 1 + i, base + 2 + i});
        }
    }
};
ENG_REGISTER_COMPONENT(TestDisc)

// Turns its object, and every half second swaps to the next colour from a routine.
class TestSpinner : public eng::Component {
    ENG_COMPONENT("TestSpinner")
public:
    void Start() override { eng::Routines::Start(*this, CycleColours(), "colours"); }
    void Update() override
    {
        glm::vec3 e = transform().localEulerAngles();
        // 90 degrees a second, scaled by the frame time, makes one turn in four seconds at any
        // frame rate.
        e.z += 90.0f * eng::Time::deltaTime();
        transform().SetLocalEulerAngles(e);
    }

private:
    eng::Routine CycleColours()
    {
        static constexpr std::array<SDL_Color, 4> COLOURS{
            SDL_Color{246, 190, 70, 255}, SDL_Color{235, 110, 90, 255}, SDL_Color{110, 170, 235, 255},
            SDL_Color{170, 120, 220, 255}};
        // The loop has no end of its own; the wait in each round hands control back to the engine.
        // The first colour is set before the first wait, and the four colours repeat every two
        // seconds.
        for (std::size_t i = 0;; ++i) {
            // Looked up again each round, so an object without a disc just skips the change and
            // the cycle goes on.
            if (auto* disc = gameObject().GetComponent<TestDisc>()) {
                disc->colour = COLOURS[i % COLOURS.size()];
            }
            co_await eng::WaitSeconds{0.5f};
        }
    }
};
ENG_REGISTER_COMPONENT(TestSpinner)

struct Caption {
    std::shared_ptr<eng::Texture> texture;
    // The largest value cannot match a real second, so the first draw counts as a new one.
    std::uint64_t shownSecond = ~0ull;
};

TTF_Font* CaptionFont()
{
    // Runs once, and its result is kept even when it is null: fonts are not searched for again
    // after a failure. The bold face is tried with both extensions before the regular one.
    static TTF_Font* font = [] () -> TTF_Font* {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            return nullptr;
        }
        for (const char* path : {"Fonts/NotoSans-Bold", "Fonts/NotoSans-Regular"}) {
            for (const char* ext : {".ttf", ".otf"}) {
                const auto file = eng::Resources::Root() / (std::string(path) + ext);
                if (TTF_Font* f = TTF_OpenFont(file.string().c_str(), 44)) {
                    return f;
                }
            }
        }
        spdlog::info("Test scene: no font under Fonts/, captions are off");
        return nullptr;
    }();
    return font;
}

void DrawCaption(Caption& caption)
{
    TTF_Font* font = CaptionFont();
    if (!font) {
        return;
    }
    const std::uint64_t second = static_cast<std::uint64_t>(eng::Time::unscaledTime());
    // Rendering text is costly, so the texture is rebuilt when the whole second changes. The frame
    // number shown is therefore the one at the last rebuild. While there is no texture, each draw
    // tries again.
    if (!caption.texture || second != caption.shownSecond) {
        caption.shownSecond = second;
        const std::string text = fmt::format("Gecko Getaway  -  frame {}", eng::Time::frameCount());
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 250, 235, 255})) {
            caption.texture = eng::Texture::FromSurface(surface, "caption");
            SDL_FreeSurface(surface);
        }
    }
    if (caption.texture) {
        const glm::ivec2 screen = eng::Platform::ScreenSize();
        const float w = static_cast<float>(caption.texture->Width());
        const float h = static_cast<float>(caption.texture->Height());
        // Shrinks a caption that is too wide but never enlarges it: 1200 pixels of text on an 800
        // pixel screen get scale 0.6, so it is drawn 720 wide with 40 pixels free on each side.
        const float scale = std::min(1.0f, 0.9f * static_cast<float>(screen.x) / w);
        eng::Renderer::DrawTexture(*caption.texture,
                                   {(static_cast<float>(screen.x) - w * scale) / 2, 0.08f * static_cast<float>(screen.y),
                                    w * scale, h * scale});
    }
}

}  // namespace

void TestScene::Show()
{
    static bool shown = false;
    if (shown) {
        return;
    }
    // Set before the scene is built, so a failed instantiation is not tried again by a later call.
    shown = true;
    auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "name": "TestScene",
        "children": [
            {"name": "Sun", "position": [0.5, 0.62, 0], "components": [
                {"type": "TestDisc", "radius": 0.16, "colour": [246, 190, 70]}, {"type": "TestSpinner"}]},
            {"name": "Leaf", "position": [0.2, 0.35, 0], "components": [
                {"type": "TestDisc", "radius": 0.07, "colour": [110, 200, 100]}]},
            {"name": "Pebble", "position": [0.8, 0.35, 0], "components": [
                {"type": "TestDisc", "radius": 0.05, "colour": [200, 180, 150]}]}
        ]})"));
    eng::GameObject* root = eng::Prefab::Instantiate(doc, nullptr);
    if (!root) {
        return;
    }
    // The names given to Find must match the children in the JSON above, because the results are
    // dereferenced directly.
    eng::Transform* leaf = root->transform().Find("Leaf");
    // The target is the Pebble's position, so the two discs meet at the end of each outward run.
    eng::Tweens::Move(*leaf, glm::vec3(0.8f, 0.35f, 0.0f), 1.6f)
        .SetEase(eng::Ease::InOutSine)
        .SetLoops(-1, eng::LoopType::Yoyo);
    eng::Transform* pebble = root->transform().Find("Pebble");
    eng::Tweens::Scale(*pebble, glm::vec3(1.8f), 0.8f).SetEase(eng::Ease::OutQuad).SetLoops(-1, eng::LoopType::Yoyo);

    // The render pass outlives this call, so it shares ownership of the caption instead of
    // referring to a local.
    auto caption = std::make_shared<Caption>();
    eng::App::AddRenderPass(0, [caption] {
        std::vector<TestDisc*> discs;
        eng::World::Get().FindObjectsOfType(discs);
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        for (const TestDisc* d : discs) {
            d->Draw(vertices, indices);
        }
        // No texture is bound, which is why the vertices can leave their texture coordinates at
        // zero.
        eng::Renderer::DrawGeometry(nullptr, vertices, indices);
        DrawCaption(*caption);
    });
}
