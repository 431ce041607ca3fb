/*
 * Draws the board and home scenery through the main camera on a headless 750 by 1334 screen and
 * saves the pictures, then samples a few colours to catch gross faults. A test takes objects from
 * the pool, places them, aims the camera with LookAt and calls Draw. PixelAt reads from the
 * renderer itself, not from the saved file, so it must follow Draw and use the same camera
 * position. World x and z span the ground, and y is the height.
 */
#include <filesystem>
#include <string>
#include <unistd.h>

#include <SDL2/SDL_render.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Board/HoleProxy.h"
#include "Board/PointView.h"
#include "Camera/CameraController.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/world/Camera.h"
#include "engine/world/WorldRenderer.h"
#include "PointsFixture.h"
#include "support/TempFolder.h"

namespace {

// The board's backdrop drawn headless, with dots, markers, a hole and its effect: pictures kept where GECKO_TEST_PICTURES says.
class BackdropPictureTest : public PointsFixture {
protected:
    void SetUp() override
    {
        PointsFixture::SetUp();
        eng::PlatformOptions options;
        options.headless = true;
        options.width = 750;
        options.height = 1334;
        options.dataDir = m_dir / "data";
        ASSERT_TRUE(eng::Platform::Init(options));
        // The platform must be running before the camera prefab is made, and the main camera can
        // only be looked up once that prefab exists.
        eng::Prefab::Instantiate("Prefabs/Scene/MainCamera");
        m_camera = eng::Camera::main();
        ASSERT_NE(m_camera, nullptr);
    }
    void TearDown() override
    {
        // The fixture is taken down while the platform still runs, in the reverse order of the
        // setup.
        PointsFixture::TearDown();
        eng::Platform::Shutdown();
    }

    void LookAt(glm::vec2 ground, float size)
    {
        // The second ground coordinate is world z. The camera sits 40 above the ground, and as the
        // view is orthographic its size sets the zoom, not this height.
        m_camera->transform().SetPosition({ground.x, 40.0f, ground.y});
        m_camera->orthographicSize = size;
        // The touch camera would glide back to where it was.
        m_camera->gameObject().GetComponent<Quorzy::QZCamera::CameraController>()->SetOpenCamera(false, size);
    }

    std::filesystem::path Draw(const std::string& name)
    {
        eng::Renderer::Clear({0, 0, 0, 255});
        // The frame is not presented after drawing, so its pixels can still be read back by
        // PixelAt.
        eng::WorldRenderer::Render();
        const std::filesystem::path file = TempFolder::PictureFile(name);
        EXPECT_TRUE(eng::Renderer::SaveScreenshot(file));
        return file;
    }

    // The colour drawn where a world point shows.
    SDL_Color PixelAt(const glm::vec3& world) const
    {
        const glm::vec3 s = m_camera->WorldToScreenPoint(world);
        SDL_Color c{0, 0, 0, 0};
        Uint32 v = 0;
        // Screen points count y from the bottom and the renderer counts rows from the top, so the
        // row is flipped: y = 0 becomes row 1333 and y = 1333 becomes row 0.
        const SDL_Rect r{static_cast<int>(s.x), 1334 - 1 - static_cast<int>(s.y), 1, 1};
        // One pixel of four bytes is read, hence the pitch of 4. If the read fails the value stays
        // 0 and the colour comes out black.
        SDL_RenderReadPixels(eng::Renderer::Handle(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        // In ARGB8888 the red byte sits above green and blue: 0x00102030 splits into 0x10, 0x20
        // and 0x30. Alpha is left at 0.
        c.r = static_cast<Uint8>(v >> 16);
        c.g = static_cast<Uint8>(v >> 8);
        c.b = static_cast<Uint8>(v);
        return c;
    }
    // The weights add up to 100, so the result stays within 0 to 255; pure green, for instance,
    // gives 255 * 59 / 100 = 150.
    static int Lightness(SDL_Color c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

    eng::Camera* m_camera = nullptr;
    TempFolder m_dir{"points"};
};

TEST_F(BackdropPictureTest, TheBoardGroundWithMarkersAndAHole)
{
    eng::GameObject* scene = ObjectPool::Instance().Get("Scene", "GameScenes");
    ASSERT_NE(scene, nullptr);
    eng::Transform* sorting = scene->transform().Find("Sorting");
    ASSERT_NE(sorting, nullptr);
    // Seven by nine dots. Cell (0,0) has a sum divisible by 3 and so shows a marker, which is why
    // the marker colour is read there.
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            PointView* dot = ObjectPool::Instance().Get("Other", "pr_dot", sorting)->GetComponent<PointView>();
            dot->transform().SetPosition({static_cast<float>(x), 0.0f, static_cast<float>(y)});
            // Cells of geckos already gone show their marker.
            dot->SetUse((x + y) % 3 != 0);
        }
    }
    eng::GameObject* hole = ObjectPool::Instance().Get("Other", "Hole");
    hole->GetComponent<HoleProxy>()->SetData(3);
    hole->transform().SetPosition({5.0f, 0.5f, 4.0f});
    // A body node going down: one at rest beside the hole, two already inside it.
    for (float depth : {0.5f, -0.3f, -1.6f}) {
        eng::GameObject* node = ObjectPool::Instance().Get("Gecko", "GeckoBodyPoint");
        ASSERT_NE(node, nullptr);
        // Only the depth of 0.5 is above ground and gets x = 4.4 without a tilt. The two below
        // share the hole's x of 5 and lean by 35 degrees.
        node->transform().SetPosition({depth > 0.0f ? 4.4f : 5.0f, depth, 4.0f});
        node->transform().SetEulerAngles({depth > 0.0f ? 0.0f : 35.0f, 90.0f, 0.0f});
    }
    // A second hole with no node in it, so its dark inside can be sampled without a body in the
    // way.
    eng::GameObject* empty = ObjectPool::Instance().Get("Other", "Hole");
    empty->GetComponent<HoleProxy>()->SetData(5);
    empty->transform().SetPosition({2.0f, 0.5f, 2.0f});
    ObjectPool::Instance().Get("Particle", "holeEatFX_4")->transform().SetPosition({5.0f, 0.5f, 4.0f});
    LookAt({3.0f, 4.5f}, 6.0f);
    // The effect gets a short stretch of running time before the picture is taken.
    Seconds(0.12);
    const std::filesystem::path file = Draw("gecko-points-board.png");
    EXPECT_TRUE(std::filesystem::exists(file));

    const SDL_Color marker = PixelAt({0.0f, 0.0f, 0.0f});
    // This point is left of the first column of dots, so neither a dot nor a marker covers the
    // ground there.
    const SDL_Color ground = PixelAt({-1.5f, 0.0f, 2.2f});
    const SDL_Color pit = PixelAt({2.0f, 0.0f, 2.0f});
    EXPECT_GT(Lightness(marker), Lightness(ground) + 60) << "a marker stands out on the ground";
    EXPECT_LT(Lightness(pit), 40) << "the hole is dark inside";
}

TEST_F(BackdropPictureTest, TheWholeLargestBoardSitsOnGround)
{
    ObjectPool::Instance().Get("Scene", "GameScenes");
    struct View {
        const char* file;
        glm::vec2 at;
        float size;
    };
    for (const View& v : {View{"gecko-points-ground-far.png", {29.5f, 31.0f}, 25.0f},
                          View{"gecko-points-ground-corner.png", {-0.5f, -0.5f}, 25.0f}}) {
        LookAt(v.at, v.size);
        Draw(v.file);
        // Every corner of the view shows ground, not the clear colour.
        for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
            // Half the view is the size in height and 750 / 1334, about 0.562, of it in width.
            // Factors 0.98 and 0.55 stay just inside: for size 25 that is 24.5 of 25 and 13.75 of
            // 14.06.
            const glm::vec3 p{v.at.x + corner.x * v.size * 0.55f, 0.0f, v.at.y + corner.y * v.size * 0.98f};
            const SDL_Color c = PixelAt(p);
            // Draw clears to pure black, so a sample of exactly black means that no ground was
            // drawn there.
            EXPECT_FALSE(c.r == 0 && c.g == 0 && c.b == 0) << v.file;
        }
    }
}

TEST_F(BackdropPictureTest, TheHomeBackdrop)
{
    eng::GameObject* home = ObjectPool::Instance().Get("Scene", "MainUIScenes");
    ASSERT_NE(home, nullptr);
    LookAt({4.5f, 6.0f}, 10.0f);
    Seconds(1.0);
    EXPECT_TRUE(std::filesystem::exists(Draw("gecko-points-home.png")));
    eng::Transform* sleeper = home->transform().Find("Geckos/SleepGecko_0");
    ASSERT_NE(sleeper, nullptr);
    const glm::vec3 at = sleeper->position();
    // The view is centred on the sleeper's own ground position, so the close-up follows the prefab
    // if the sleeper is moved in it.
    LookAt({at.x, at.z}, 2.5f);
    Frame();
    Draw("gecko-points-sleeper.png");
}

}  // namespace
