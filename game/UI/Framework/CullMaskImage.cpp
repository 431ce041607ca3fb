#include "UI/Framework/CullMaskImage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <SDL2/SDL_surface.h>

#include "engine/render/Renderer.h"
#include "engine/render/SurfacePtr.h"
#include "engine/world/Colors.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIJson.h"
#include "engine/ui/UIMesh.h"

ENG_REGISTER_COMPONENT(CullMaskImage)

namespace {

bool g_coverTiled = true;
// Shades are taken where the renderer takes the fan's: at a pixel's far corner.
constexpr float COVER_SAMPLE = 1.0f;

std::shared_ptr<eng::Texture> CoverPicture(int w, int h, const std::uint32_t* pixels, const char* name, bool fixed)
{
    const eng::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
    return surface ? eng::Texture::FromSurface(surface.get(), name, fixed) : nullptr;
}

}  // namespace

void CullMaskImage::SetTiled(bool enabled) { g_coverTiled = enabled; }

bool CullMaskImage::MeshOutOfDate(float /*canvasScale*/) const
{
    return m_tiledSetting != g_coverTiled || (m_edges && glm::vec3(color() * tint()) != m_edgeColour);
}

void CullMaskImage::Load(const nlohmann::json& settings)
{
    Graphic::Load(settings);
    m_cullProcess = std::clamp(eng::UIJson::Float(settings, "cullProcess", m_cullProcess), 0.0f, 1.0f);
    m_feather = std::max(0.0f, eng::UIJson::Float(settings, "feather", m_feather));
    m_segments = std::clamp(eng::UIJson::Int(settings, "segments", m_segments), 8, 512);
}

float CullMaskImage::GetFloat(std::string_view name) const { return name == CULL_PROCESS ? m_cullProcess : 0.0f; }

void CullMaskImage::SetFloat(std::string_view name, float value)
{
    if (name == CULL_PROCESS) {
        SetCullProcess(value);
    }
}

void CullMaskImage::SetCullProcess(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (value != m_cullProcess) {
        m_cullProcess = value;
        SetVerticesDirty();
    }
}

void CullMaskImage::PopulateMesh(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale)
{
    m_tiledSetting = g_coverTiled;
    m_edgeTiles = 0;
    if (!g_coverTiled || !PopulateTiles(mesh, rect, canvasScale)) {
        m_edges.reset();
        PopulateFan(mesh, rect, canvasScale);
    }
}

bool CullMaskImage::PopulateTiles(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale)
{
    mesh.Clear();
    if (!eng::Renderer::IsReady() || canvasScale <= 0.0f) {
        return false;
    }
    if (rect.width <= 0.0f || rect.height <= 0.0f) {
        return true;
    }
    if (!m_solid) {
        const std::vector<std::uint32_t> white(16, 0xFFFFFFFFu);
        m_solid = CoverPicture(4, 4, white.data(), "cover", true);
        if (!m_solid) {
            return false;
        }
    }
    // In pixels from the rectangle's top-left corner; the hole's sizes as the fan takes them, in units.
    const float scale = canvasScale;
    const int width = std::max(1, static_cast<int>(std::ceil(rect.width * scale - 1e-3f)));
    const int height = std::max(1, static_cast<int>(std::ceil(rect.height * scale - 1e-3f)));
    const glm::vec2 centre(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    const glm::vec2 outline = rect.size() * 0.5f + glm::vec2(1.0f / std::max(scale, 1e-3f));
    const float reach = glm::length(outline) + m_feather;
    const float radius = m_cullProcess * reach - m_feather;
    const float inner = radius * scale;                // pixels: clear within
    const float outer = (radius + m_feather) * scale;  // pixels: covered beyond
    auto toUnits = [&](int px, int py) {
        return glm::vec2(rect.x + static_cast<float>(px) / scale, rect.yMax() - static_cast<float>(py) / scale);
    };
    auto solidQuad = [&](int x0, int y0, int x1, int y1) {
        const glm::vec2 a = toUnits(x0, y1);
        const glm::vec2 b = toUnits(x1, y0);
        mesh.AddQuad(a, b, {0.25f, 0.25f, 0.75f, 0.75f}, glm::vec4(1.0f), 1.0f);
    };
    mesh.UseTexture(m_solid.get(), true);
    if (outer <= 0.0f) {
        m_edges.reset();
        solidQuad(0, 0, width, height);  // closed: the whole screen is covered
        return true;
    }

    // Each tile: covered, clear, or crossed by the soft edge (its pixels worked out here).
    const int tilesX = (width + TILE - 1) / TILE;
    const int tilesY = (height + TILE - 1) / TILE;
    enum : std::uint8_t { CLEAR, SOLID, EDGE };
    std::vector<std::uint8_t> kinds(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY), CLEAR);
    const glm::vec3 colour(color() * tint());
    auto channel = [](float v) { return static_cast<std::uint32_t>(eng::Colors::Byte(v)); };
    const std::uint32_t rgb = channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
    // As the fan shades it: along each direction from the middle alpha to solid, between the hole's radius and its
    // radius plus the feather, both held within the rectangle (so near its edge the shade steepens to reach solid).
    const glm::vec2 edgePx = outline * scale;
    const float middle = radius < 0.0f ? -radius / std::max(m_feather, 1e-4f) : 0.0f;
    auto AlphaAt = [&](glm::vec2 offset) {
        const float d = glm::length(offset);
        const float ax = std::abs(offset.x);
        const float ay = std::abs(offset.y);
        const float edge = std::min(ax > 1e-6f * d ? edgePx.x * d / ax : 1e9f, ay > 1e-6f * d ? edgePx.y * d / ay : 1e9f);
        const float from = std::clamp(inner, 0.0f, edge);
        const float to = std::min(outer, edge);
        if (d < from) {
            return 0.0f;
        }
        if (to <= from) {
            return 1.0f;
        }
        return middle + (1.0f - middle) * std::min(1.0f, (d - from) / (to - from));
    };
    m_edgePixels.clear();
    std::vector<SDL_Rect> edges;  // the tiles the edge crosses, in pixels
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const SDL_Rect tile{tx * TILE, ty * TILE, std::min(TILE, width - tx * TILE), std::min(TILE, height - ty * TILE)};
            // Nearest and farthest pixel centres of the tile from the hole's centre.
            const glm::vec2 lo(static_cast<float>(tile.x) + 0.5f, static_cast<float>(tile.y) + 0.5f);
            const glm::vec2 hi(static_cast<float>(tile.x + tile.w) - 0.5f, static_cast<float>(tile.y + tile.h) - 0.5f);
            const glm::vec2 nearest = glm::clamp(centre, lo, hi);
            const glm::vec2 farthest(std::abs(lo.x - centre.x) > std::abs(hi.x - centre.x) ? lo.x : hi.x,
                                     std::abs(lo.y - centre.y) > std::abs(hi.y - centre.y) ? lo.y : hi.y);
            std::uint8_t& kind = kinds[static_cast<std::size_t>(ty * tilesX + tx)];
            if (glm::length(nearest - centre) >= outer) {
                kind = SOLID;
                continue;
            }
            if (glm::length(farthest - centre) <= inner) {
                continue;
            }
            const std::size_t start = m_edgePixels.size();
            m_edgePixels.resize(start + static_cast<std::size_t>(TILE * TILE), 0u);
            std::uint32_t* out = &m_edgePixels[start];
            std::uint32_t seen = 0;
            std::uint32_t all = 255;
            for (int y = 0; y < tile.h; ++y) {
                for (int x = 0; x < tile.w; ++x) {
                    const glm::vec2 p(static_cast<float>(tile.x + x) + COVER_SAMPLE, static_cast<float>(tile.y + y) + COVER_SAMPLE);
                    const std::uint32_t a = channel(AlphaAt(p - centre));
                    out[y * TILE + x] = a << 24 | rgb;
                    seen |= a;
                    all &= a == 255 ? 255u : 0u;
                }
            }
            if (all == 255 && tile.w * tile.h > 0) {
                kind = SOLID;
                m_edgePixels.resize(start);
            } else if (seen == 0) {
                m_edgePixels.resize(start);
            } else {
                kind = EDGE;
                edges.push_back(tile);
            }
        }
    }
    // Covered tiles as few fills as may be: runs along a row, and rows covered wholly at once.
    int wholeFrom = -1;
    for (int ty = 0; ty <= tilesY; ++ty) {
        bool whole = ty < tilesY;
        for (int tx = 0; whole && tx < tilesX; ++tx) {
            whole = kinds[static_cast<std::size_t>(ty * tilesX + tx)] == SOLID;
        }
        if (whole) {
            wholeFrom = wholeFrom < 0 ? ty : wholeFrom;
            continue;
        }
        if (wholeFrom >= 0) {
            solidQuad(0, wholeFrom * TILE, width, std::min(height, ty * TILE));
            wholeFrom = -1;
        }
        if (ty == tilesY) {
            break;
        }
        for (int tx = 0; tx < tilesX;) {
            if (kinds[static_cast<std::size_t>(ty * tilesX + tx)] != SOLID) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesX && kinds[static_cast<std::size_t>(ty * tilesX + end)] == SOLID) {
                ++end;
            }
            solidQuad(tx * TILE, ty * TILE, std::min(width, end * TILE), std::min(height, (ty + 1) * TILE));
            tx = end;
        }
    }
    m_edgeTiles = static_cast<int>(edges.size());
    if (edges.empty()) {
        m_edges.reset();
        return true;
    }
    // The edge's tiles side by side in one picture that only grows (its rows past the tiles drawn go unused).
    const int columns = EDGE_COLUMNS;
    const int rows = (static_cast<int>(edges.size()) + columns - 1) / columns;
    const int atlasW = columns * TILE;
    const int usedH = rows * TILE;
    m_atlas.assign(static_cast<std::size_t>(atlasW) * static_cast<std::size_t>(usedH), 0u);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const int ax = static_cast<int>(i) % columns * TILE;
        const int ay = static_cast<int>(i) / columns * TILE;
        for (int y = 0; y < TILE; ++y) {
            std::copy_n(&m_edgePixels[i * TILE * TILE + static_cast<std::size_t>(y * TILE)], TILE,
                        &m_atlas[static_cast<std::size_t>(ay + y) * static_cast<std::size_t>(atlasW) + static_cast<std::size_t>(ax)]);
        }
    }
    if (m_edges && m_edges->Height() >= usedH && m_edges->Handle()) {
        const SDL_Rect used{0, 0, atlasW, usedH};
        SDL_UpdateTexture(m_edges->Handle(), &used, m_atlas.data(), atlasW * 4);
        m_edges->Changed();
    } else {
        m_edges = CoverPicture(atlasW, usedH, m_atlas.data(), "cover edge", false);
        if (!m_edges) {
            return false;
        }
        m_edges->ReportChanges();
    }
    const int atlasH = m_edges->Height();
    m_edgeColour = colour;
    mesh.UseTexture(m_edges.get(), true);
    const float iw = 1.0f / static_cast<float>(atlasW);
    const float ih = 1.0f / static_cast<float>(atlasH);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const SDL_Rect& t = edges[i];
        const float ax = static_cast<float>(static_cast<int>(i) % columns * TILE);
        const float ay = static_cast<float>(static_cast<int>(i) / columns * TILE);
        // Its colour is in the picture; only the alpha applies.
        mesh.AddQuad(toUnits(t.x, t.y + t.h), toUnits(t.x + t.w, t.y),
                     {ax * iw, ay * ih, (ax + static_cast<float>(t.w)) * iw, (ay + static_cast<float>(t.h)) * ih},
                     glm::vec4(1.0f), 0.0f);
    }
    return true;
}

void CullMaskImage::PopulateFan(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale)
{
    mesh.Clear();
    mesh.UseTexture(nullptr);
    if (rect.width <= 0.0f || rect.height <= 0.0f) {
        return;
    }
    const glm::vec2 c = rect.center();
    const glm::vec2 half = rect.size() * 0.5f;
    const glm::vec4 clear(1.0f, 1.0f, 1.0f, 0.0f);
    const glm::vec4 solid(1.0f);
    // The outer ring reaches a pixel past the rectangle, so the screen's edge pixels lie inside its
    // triangles rather than on their edges, where a software rasteriser may leave them out.
    const glm::vec2 outline = half + glm::vec2(1.0f / std::max(canvasScale, 1e-3f));
    // The hole's soft edge runs from `radius` (clear) out to `radius + feather` (solid). It grows from
    // nothing, soft edge and all, at 0 to past the corners at 1.
    const float reach = glm::length(outline) + m_feather;
    const float radius = m_cullProcess * reach - m_feather;
    if (radius + m_feather <= 0.0f) {
        mesh.AddQuad(rect, glm::vec4(0.0f), solid);  // closed: the whole screen is covered
        return;
    }
    // A hole still smaller than its soft edge is not clear even in the middle.
    const glm::vec4 middle = radius < 0.0f ? glm::vec4(1.0f, 1.0f, 1.0f, -radius / m_feather) : clear;

    // Spokes at even angles plus the four corners, so the outer ring follows the rectangle exactly.
    const int corners = 4;
    const int count = m_segments + corners;
    auto angleAt = [&](int i) {
        return glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(m_segments);
    };
    const std::array<float, 4> cornerAngles{std::atan2(outline.y, outline.x), std::atan2(outline.y, -outline.x),
                                            std::atan2(-outline.y, -outline.x) + glm::two_pi<float>(),
                                            std::atan2(-outline.y, outline.x) + glm::two_pi<float>()};
    int nextCorner = 0;
    int nextSpoke = 0;
    int previous = -1;
    for (int k = 0; k <= count; ++k) {
        float angle = 0.0f;  // the last spoke is the first again, to the bit, so the ring closes without a sliver
        if (k == count) {
            angle = 0.0f;
        } else if (nextCorner < corners && (nextSpoke >= m_segments || cornerAngles[nextCorner] < angleAt(nextSpoke))) {
            angle = cornerAngles[nextCorner++];
        } else {
            angle = angleAt(nextSpoke++);
        }
        const glm::vec2 dir(std::cos(angle), std::sin(angle));
        const float tx = std::abs(dir.x) > 1e-6f ? outline.x / std::abs(dir.x) : 1e9f;
        const float ty = std::abs(dir.y) > 1e-6f ? outline.y / std::abs(dir.y) : 1e9f;
        const float edge = std::min(tx, ty);
        const float inner = std::clamp(radius, 0.0f, edge);
        const float outer = std::min(radius + m_feather, edge);
        const int a = mesh.AddVertex({c + dir * inner, {0.0f, 0.0f}, middle, 1.0f});
        const int b = mesh.AddVertex({c + dir * outer, {0.0f, 0.0f}, solid, 1.0f});
        const int e = mesh.AddVertex({c + dir * edge, {0.0f, 0.0f}, solid, 1.0f});
        if (previous >= 0) {
            mesh.AddTriangle(previous, a, previous + 1);
            mesh.AddTriangle(a, b, previous + 1);
            mesh.AddTriangle(previous + 1, b, previous + 2);
            mesh.AddTriangle(b, e, previous + 2);
        }
        previous = a;
    }
}
