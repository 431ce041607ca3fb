#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Board/GeckoView.h"
#include "Data/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/world/Camera.h"
#include "engine/world/SoftwareRaster.h"
#include "engine/world/WorldRenderer.h"
#include "support/BoardFixture.h"
#include "support/TempFolder.h"

namespace board_test {
namespace {

using eng::WorldRenderer;

constexpr int W = 750;
constexpr int H = 1334;

// A board filled in blocks of three by two cells: a gecko turning back on itself (two corners) or two straight
// ones, heads alternating left and right, as dense as a shipped board.
LevelData Board(int width, int height)
{
    LevelData level;
    level.XSize = width;
    level.YSize = height;
    auto cell = [width](int x, int y) { return y * width + x; };
    for (int y = 0; y + 1 < height; y += 2) {
        for (int x = 0; x + 2 < width; x += 3) {
            const bool left = ((x / 3) + (y / 2)) % 2 == 0;
            const int a = left ? x : x + 2;
            const int c = left ? x + 2 : x;
            if (((x / 3) * 7 + (y / 2) * 3) % 3 == 0) {
                ArrowData turning;
                turning.Indices = {cell(a, y), cell(x + 1, y), cell(c, y), cell(c, y + 1), cell(x + 1, y + 1),
                                   cell(a, y + 1)};
                level.Arrows.push_back(turning);
                continue;
            }
            for (int row : {y, y + 1}) {
                ArrowData straight;
                straight.Indices = {cell(a, row), cell(x + 1, row), cell(c, row)};
                level.Arrows.push_back(straight);
            }
        }
    }
    return level;
}

// Ways of drawing the same frame: the reference draws everything from nothing on one thread, blending pixel
// by pixel; the game's own keeps the world layer, fills on two threads and blends four channels at once.
struct Path {
    bool layer;
    int threads;
    bool wide;
};
constexpr Path REFERENCE{false, 1, false};
constexpr Path GAME{true, 2, true};

void Use(const Path& path)
{
    WorldRenderer::SetWorldLayer(path.layer);
    WorldRenderer::SetSoftwareThreads(path.threads);
    eng::SoftwareRaster::SetWideBlending(path.wide);
}

std::vector<Uint32> Picture()
{
    eng::Renderer::Clear({0, 0, 0, 255});
    WorldRenderer::Render();
    std::vector<Uint32> pixels(static_cast<std::size_t>(W) * H);
    SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), W * 4);
    return pixels;
}

struct Difference {
    std::size_t differing = 0;  // pixels not the same
    double mean = 0.0;          // mean of the largest channel difference over all pixels
    double farShare = 0.0;      // share of pixels with a channel more than FAR apart
};
constexpr int FAR = 48;

Difference Compare(const std::vector<Uint32>& a, const std::vector<Uint32>& b)
{
    Difference d;
    std::size_t far = 0;
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int largest = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                                 static_cast<int>((b[i] >> shift) & 255)));
        }
        d.differing += largest > 0 ? 1 : 0;
        far += largest > FAR ? 1 : 0;
        sum += largest;
    }
    d.mean = sum / static_cast<double>(a.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.size());
    return d;
}

// Boards as shipped levels have them, on a headless portrait screen over the game's ground, seen from above.
class BoardPictureTest : public BoardFixture {
protected:
    void SetUp() override
    {
        eng::PlatformOptions options;
        options.headless = true;
        options.width = W;
        options.height = H;
        options.dataDir = m_dir / "data";
        ASSERT_TRUE(eng::Platform::Init(options));
        WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
        Fresh();
    }

    // A world of its own: no pooled object nor draw of chance left over from before, so that two runs of the
    // same frames match.
    void Fresh()
    {
        BoardFixture::SetUp();
        eng::Random::Seed(12);
        ObjectPool::Instance().Get("Scene", "GameScenes");
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        go->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        m_camera = go->AddComponent<eng::Camera>();
        m_camera->tag = "MainCamera";
    }

    void TearDown() override
    {
        Use(GAME);
        WorldRenderer::SetSoftwareThreads(0);
        WorldRenderer::SetFittedDetail(true);
        WorldRenderer::SetRaster(WorldRenderer::Raster::Auto);
        BoardFixture::TearDown();
        eng::Platform::Shutdown();
    }

    void FrameBoard(const LevelData& level, float orthoSize, glm::vec2 lookAt = {-1.0f, -1.0f})
    {
        const glm::vec2 centre = lookAt.x >= 0.0f ? lookAt
                                                  : glm::vec2((static_cast<float>(level.XSize) - 1.0f) * 0.5f,
                                                              (static_cast<float>(level.YSize) - 1.0f) * 0.5f);
        m_camera->transform().SetPosition({centre.x, 30.0f, centre.y});
        m_camera->orthographicSize = orthoSize;
    }

    void StartSame(const LevelData& level)
    {
        BoardFixture::TearDown();
        Fresh();
        StartBuilt(level);
    }

    eng::Camera* m_camera = nullptr;
    TempFolder m_dir{"board-picture"};
};

struct Framing {
    const char* name;
    float size;  // 0: the whole board, below 0: half of it
};

struct BoardCase {
    const char* name;
    int width;
    int height;
};

// A small board, a mid-size one (about 450 geckos) and the largest (about 1000).
const BoardCase kBoards[]{{"small", 12, 16}, {"mid-size", 36, 40}, {"largest", 60, 60}};
const Framing kFramings[]{{"whole board", 0.0f}, {"half way", -1.0f}, {"closest", 10.0f}};

float CameraSize(const LevelData& level, const Framing& framing)
{
    const float whole = std::max(static_cast<float>(level.XSize) * 0.95f, static_cast<float>(level.YSize) * 0.7f);
    return framing.size == 0.0f ? whole : (framing.size < 0.0f ? whole * 0.5f : framing.size);
}

TEST_F(BoardPictureTest, TheGamesDrawingPaintsWhatDrawingFromNothingDoesOnEveryBoardAndFraming)
{
    for (const BoardCase& board : kBoards) {
        const LevelData level = Board(board.width, board.height);
        for (const Framing& framing : kFramings) {
            // The same frames twice, every way of drawing them: at rest, then with geckos crawling off and into
            // each other (some strike, wobble and turn red), moving the layer's draws in every way. The game's
            // way draws the crawling geckos over a copy of the still ones, and draws whole the tiles where a
            // crawler lies under a later still gecko.
            std::vector<std::vector<Uint32>> pictures[2];
            int drawnOver = 0;
            int mixed = 0;
            for (int pass = 0; pass < 2; ++pass) {
                StartSame(level);
                FrameBoard(level, CameraSize(level, framing));
                Use(pass == 0 ? GAME : REFERENCE);
                for (int step = 0; step < 8; ++step) {
                    if (step == 2) {
                        for (int i = 0; i < static_cast<int>(level.Arrows.size()); i += 9) {
                            TapGecko(i);
                        }
                    }
                    pictures[pass].push_back(Picture());
                    drawnOver = std::max(drawnOver, pass == 0 ? WorldRenderer::lastStats().moving : 0);
                    mixed = std::max(mixed, pass == 0 ? WorldRenderer::lastStats().mixedTiles : 0);
                    Frames(3);
                }
            }
            for (std::size_t k = 0; k < pictures[0].size(); ++k) {
                EXPECT_EQ(Compare(pictures[0][k], pictures[1][k]).differing, 0u)
                    << board.name << ", " << framing.name << ", frame " << k;
            }
            EXPECT_GT(drawnOver, 0) << board.name << ", " << framing.name;
            EXPECT_GT(mixed, 0) << board.name << ", " << framing.name;
        }
    }
}

TEST_F(BoardPictureTest, AGlideDrawsLessDetailAndTheFirstFrameAtRestTheWholePicture)
{
    // The camera at rest, a single jump, two frames of a glide, then at rest again. While it glides the game's
    // drawing makes large shapes rougher (stand-ins fitted to half their pixels): fewer triangles, a picture close
    // to the full one; the jump and the rest are drawn exactly as from nothing.
    struct Frame {
        float shift;  // of the camera, in cells
        bool exact;
    };
    const Frame kFrames[]{{0.0f, true}, {0.0f, true}, {0.3f, true}, {0.6f, false}, {0.9f, false}, {0.9f, true}};
    for (const BoardCase& board : kBoards) {
        const LevelData level = Board(board.width, board.height);
        for (const Framing& framing : kFramings) {
            std::vector<std::vector<Uint32>> pictures[2];
            std::vector<int> triangles[2];
            for (int pass = 0; pass < 2; ++pass) {
                StartSame(level);
                Use(pass == 0 ? GAME : REFERENCE);
                for (const Frame& frame : kFrames) {
                    const glm::vec2 centre((static_cast<float>(level.XSize) - 1.0f) * 0.5f + frame.shift,
                                           (static_cast<float>(level.YSize) - 1.0f) * 0.5f);
                    FrameBoard(level, CameraSize(level, framing), centre);
                    pictures[pass].push_back(Picture());
                    triangles[pass].push_back(WorldRenderer::lastStats().triangles);
                }
            }
            for (std::size_t k = 0; k < std::size(kFrames); ++k) {
                const Difference d = Compare(pictures[0][k], pictures[1][k]);
                if (kFrames[k].exact) {
                    EXPECT_EQ(d.differing, 0u) << board.name << ", " << framing.name << ", frame " << k;
                    continue;
                }
                EXPECT_LT(triangles[0][k], triangles[1][k]) << board.name << ", " << framing.name << ", frame " << k;
                // Gradients a little flatter, outlines a little rougher on large shapes only (about 5 levels
                // on the whole at the closest zoom).
                EXPECT_LT(d.mean, 6.0) << board.name << ", " << framing.name << ", frame " << k;
                EXPECT_LT(d.farShare, 0.035) << board.name << ", " << framing.name << ", frame " << k;
            }
        }
    }
}

TEST_F(BoardPictureTest, FittedDetailStaysCloseToTheAuthoredDetailOnEveryBoardAndFraming)
{
    // The stand-ins fitted to each size change only what a pixel barely shows: outlines a little rounder or
    // flatter, gradients of a few pixels as flat rings, faint shadows' fades as flat steps. The pictures stay
    // within a few levels of the authored detail on the whole (the most, about 8, where a dense board's cells
    // are some 25 pixels wide), and far apart on few pixels (edges).
    Use(REFERENCE);
    for (const BoardCase& board : kBoards) {
        const LevelData level = Board(board.width, board.height);
        StartBuilt(level);
        for (const Framing& framing : kFramings) {
            FrameBoard(level, CameraSize(level, framing));
            WorldRenderer::SetFittedDetail(false);
            const std::vector<Uint32> authored = Picture();
            WorldRenderer::SetFittedDetail(true);
            const std::vector<Uint32> fitted = Picture();
            const Difference d = Compare(authored, fitted);
            EXPECT_LT(d.mean, 10.0) << board.name << ", " << framing.name;
            EXPECT_LT(d.farShare, 0.07) << board.name << ", " << framing.name;
        }
        Send::SendMsg(SendType::GameOver);
    }
}

}  // namespace
}  // namespace board_test
