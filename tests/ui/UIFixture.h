/*
 * Gives UI tests a world with a fixed time step and a known screen size, ways to build canvases
 * and elements, and ways to read back what was drawn. SetUp clears the engine's shared state and
 * sets the pretend screen; a drawing test then calls StartRenderer, which replaces that screen
 * with a headless one, and must do so before ReadPixel. Tests build a tree with MakeCanvas and
 * MakeElement, run it with Frame, then check pixels with ReadPixel, or with Picture when they come
 * from a file.
 */
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_surface.h>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/app/App.h"

#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRenderer.h"
#include "support/TempFolder.h"

namespace uitest {

// A clean world for every test. Layout and event tests run on a pretend screen without SDL; drawing
// tests start a headless platform of their own size.
class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        eng::Time::SetFixedStep(1.0 / 60.0);
        eng::Canvas::SetScreenSizeOverride(glm::vec2(750.0f, 1334.0f));
        eng::FontLibrary::SetLanguage("en");
    }

    void TearDown() override
    {
        // The world goes while the renderer is still up, so textures held by its components are
        // released before Shutdown.
        Reset();
        // The step and screen size are static settings that outlive the fixture, so they are
        // cleared here or the next test would inherit them.
        eng::Time::SetFixedStep(std::nullopt);
        eng::Canvas::SetScreenSizeOverride(std::nullopt);
        if (m_platform) {
            // The sprite and text caches are static too; they are emptied before the platform that
            // their textures depend on shuts down.
            eng::Sprite::ClearCache();
            eng::TextAtlas::Reset();
            eng::Platform::Shutdown();
            m_dir.reset();
        }
    }

    static void Reset()
    {
        // Routines and tweens go before the world, since they may refer to its objects.
        eng::Routines::Reset();
        eng::Tweens::Reset();
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Input::Reset();
    }

    // A headless renderer of this size (the pretend screen size is dropped: the renderer's counts).
    void StartRenderer(int width, int height)
    {
        m_dir.emplace("ui-data");
        eng::PlatformOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = m_dir->Path();
        // A failed assertion returns from this function only; m_platform then stays false and
        // TearDown skips the shutdown.
        ASSERT_TRUE(eng::Platform::Init(options));
        m_platform = true;
        eng::Canvas::SetScreenSizeOverride(std::nullopt);
    }

    // One frame as the frame loop runs it, the UI drawn over a plain background.
    static void Frame(int count = 1, SDL_Color clear = {0, 0, 0, 255})
    {
        for (int i = 0; i < count; ++i) {
            eng::Time::Advance(0.0);
            eng::World& world = eng::World::Get();
            eng::App::Simulate();
            // Without a renderer only the clear and present are skipped, so layout tests can run
            // frames too.
            if (eng::Renderer::IsReady()) {
                eng::Renderer::Clear(clear);
            }
            eng::UIRenderer::Render();
            if (eng::Renderer::IsReady()) {
                eng::Renderer::Present();
            }
            world.FlushDestroyed();
        }
    }

    // A root canvas scaled against a reference resolution (match 0.5), or at one pixel per unit.
    static eng::Canvas& MakeCanvas(const std::string& name = "Canvas", std::optional<glm::vec2> reference = {},
                                   int sortingOrder = 0)
    {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->AddComponent<eng::RectTransform>();
        // With no reference no scaler is added, so a test can add and set its own on the same
        // object.
        if (reference) {
            auto* scaler = go->AddComponent<eng::CanvasScaler>();
            scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
            scaler->referenceResolution = *reference;
            scaler->matchWidthOrHeight = 0.5f;
        }
        auto* canvas = go->AddComponent<eng::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        return *canvas;
    }

    // An element with point anchors at the parent's centre unless told otherwise.
    static eng::RectTransform& MakeElement(eng::Transform& parent, const std::string& name, glm::vec2 size,
                                           glm::vec2 anchored = {0.0f, 0.0f}, glm::vec2 anchorMin = {0.5f, 0.5f},
                                           glm::vec2 anchorMax = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f})
    {
        eng::GameObject* go = eng::GameObject::Create(name, &parent);
        auto* rt = go->AddComponent<eng::RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(anchored);
        return *rt;
    }

    static std::filesystem::path OutputPath(const std::string& file) { return TempFolder::PictureFile(file); }

private:
    bool m_platform = false;
    std::optional<TempFolder> m_dir;
};

// A PNG read back as RGBA, addressed from the top-left as drawn.
class Picture {
public:
    // A file that can't be loaded or converted leaves the surface null without throwing, so check
    // Valid() before calling At().
    explicit Picture(const std::filesystem::path& file)
    {
        struct Deleter {
            void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
        };
        const std::unique_ptr<SDL_Surface, Deleter> loaded(IMG_Load(file.string().c_str()));
        if (loaded) {
            // RGBA32 puts the bytes in memory as R, G, B, A on any platform, which At() relies on.
            m_surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        }
    }
    bool Valid() const { return m_surface != nullptr; }
    SDL_Color At(int x, int y) const
    {
        // Rows are stepped by pitch, in bytes, as they may be padded: with a pitch of 40, At(2, 1)
        // starts at byte 40 + 8 = 48. Coordinates are not range-checked.
        const auto* row = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
        const Uint8* p = row + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    }

private:
    struct Deleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Deleter> m_surface;
};

// The renderer's pixels now (before present).
inline SDL_Color ReadPixel(int x, int y)
{
    // Returned as it is when the read fails: transparent black, unlike opaque black with alpha
    // 255.
    SDL_Color c{0, 0, 0, 0};
    Uint32 pixel = 0;
    const SDL_Rect r{x, y, 1, 1};
    // ABGR8888 packs alpha in the top byte and red in the lowest: 0x80FF4020 gives r 32, g 64, b
    // 255, a 128.
    if (SDL_RenderReadPixels(eng::Renderer::Handle(), &r, SDL_PIXELFORMAT_ABGR8888, &pixel, 4) == 0) {
        c = SDL_Color{static_cast<Uint8>(pixel & 0xFF), static_cast<Uint8>((pixel >> 8) & 0xFF),
                      static_cast<Uint8>((pixel >> 16) & 0xFF), static_cast<Uint8>(pixel >> 24)};
    }
    return c;
}

// The tolerance is inclusive: by default 125 is near 128, 124 is not.
inline bool Near(int a, int b, int tolerance = 3) { return std::abs(a - b) <= tolerance; }

inline ::testing::AssertionResult NearVec(glm::vec2 a, glm::vec2 b, float tolerance = 1e-3f)
{
    // Each axis is compared on its own, not the distance: with tolerance 1, (0, 0) and (1, 1)
    // match. A NaN fails.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace uitest
