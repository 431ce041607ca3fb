/*
 * Gives platform tests a scratch folder, a headless start and helpers to inspect saved pictures.
 * SetUp makes just the folder; a test calls Start itself, because size and insets differ from test
 * to test. Picture loads an image file into one fixed pixel layout, and the Near overloads compare
 * colours and points with some slack.
 */
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_surface.h>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "support/TempFolder.h"

// A headless platform over a scratch data folder, torn down after every test.
class HeadlessFixture : public ::testing::Test {
protected:
    void SetUp() override { m_dir.emplace("platform"); }

    void TearDown() override
    {
        // Shut down before the folder goes, since the platform's data folder lies inside it. This
        // also runs for tests that never called Start or have already shut down.
        eng::Platform::Shutdown();
        m_dir.reset();
    }

    void Start(int width, int height, std::array<int, 4> insets = {})
    {
        eng::PlatformOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.dataDir = *m_dir / "data";
        options.safeAreaInsets = insets;
        // A failed assertion here returns from Start alone; the calling test goes on.
        ASSERT_TRUE(eng::Platform::Init(options));
    }

    const std::filesystem::path& Dir() const { return m_dir->Path(); }

private:
    std::optional<TempFolder> m_dir;
};

// A saved PNG read back as RGBA bytes.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file)
    {
        const Surface loaded(IMG_Load(file.string().c_str()));
        if (loaded) {
            // RGBA32 puts the bytes in R, G, B, A order on any machine, which At relies on. If
            // loading or converting fails, m_surface stays null and Valid is false.
            m_surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        }
    }

    bool Valid() const { return m_surface != nullptr; }
    int Width() const { return m_surface ? m_surface->w : 0; }
    int Height() const { return m_surface ? m_surface->h : 0; }

    // x, y from the top-left, as drawn.
    SDL_Color At(int x, int y) const
    {
        // Rows are pitch bytes apart, which can be more than width * 4. Nothing is checked here:
        // the caller must have seen Valid and must keep x and y inside the picture.
        const auto* row = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
        const Uint8* p = row + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    }

private:
    struct Deleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using Surface = std::unique_ptr<SDL_Surface, Deleter>;
    Surface m_surface;
};

// Alpha is not compared.
inline bool Near(SDL_Color a, SDL_Color b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline bool Near(glm::vec2 a, glm::vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

inline std::string Show(SDL_Color c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
