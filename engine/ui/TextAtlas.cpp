/*
 * Keeps rasterised runs of text in shared textures so that each is drawn from one raster. Get
 * looks a run up by face, weight, size, script and text; on a miss it rasterises the run, finds
 * room on a page and uploads the pixels. When the last allowed page is full, DropAll empties
 * everything and steps the generation, which ends the life of the pointers Get gave out before.
 * Dropped textures wait in a retired list for Validate, so that has to run between frames. All of
 * it works on one static state without a lock.
 */
#include "engine/ui/TextAtlas.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_ttf.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/render/Renderer.h"
#include "engine/render/SurfacePtr.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontLibrary.h"

namespace eng {

namespace {

// Runs are packed in shelves; a run goes on a shelf not much taller than itself.
constexpr float SHELF_FIT = 0.7f;
constexpr int PAD = 1;  // transparent border, so filtering never reads a neighbour

// A horizontal strip of a page. Its height is set by the first run placed on it, and x is where
// the next run goes.
struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
};

struct Page {
    std::shared_ptr<Texture> texture;
    // The format the texture really has, which need not be that of the surface it was made from;
    // Get converts to it before uploading.
    Uint32 format = 0;
    std::vector<Shelf> shelves;
    int nextY = 0;
};

struct TextAtlasState {
    // Get returns pointers to these values. A rehash of an unordered_map does not move its
    // elements, so they hold until the map is cleared.
    std::unordered_map<std::string, TextRaster> runs;
    std::vector<Page> pages;
    std::vector<std::shared_ptr<Texture>> own;      // runs too big for a page
    std::vector<std::shared_ptr<Texture>> retired;  // dropped this frame, freed at the next Validate
    unsigned generation = 1;
    std::uint64_t rasterCount = 0;
    // Shared by all the failures below, so only the first is logged until Reset.
    bool failureReported = false;
};

TextAtlasState& SharedTextAtlas()
{
    static TextAtlasState state;
    return state;
}

bool NewPage(TextAtlasState& s)
{
    const SurfacePtr blank(SDL_CreateRGBSurfaceWithFormat(0, TextAtlas::PAGE_SIZE, TextAtlas::PAGE_SIZE, 32,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!blank) {
        return false;
    }
    // Transparent white: filtering at glyph edges blends towards the glyph's own colour.
    SDL_FillRect(blank.get(), nullptr, SDL_MapRGBA(blank->format, 255, 255, 255, 0));
    std::shared_ptr<Texture> texture = Texture::FromSurface(blank.get(), fmt::format("text atlas {}", s.pages.size()));
    if (!texture || !texture->Handle()) {
        return false;
    }
    texture->ReportChanges();
    Page page;
    if (SDL_QueryTexture(texture->Handle(), &page.format, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    page.texture = std::move(texture);
    s.pages.push_back(std::move(page));
    return true;
}

// Room for w x h on a page: the page index and the top-left corner, or false.
bool Allocate(TextAtlasState& s, int w, int h, int& pageIndex, SDL_Point& at)
{
    for (std::size_t p = 0; p < s.pages.size(); ++p) {
        Page& page = s.pages[p];
        for (Shelf& shelf : page.shelves) {
            // The lower limit stops short runs from wasting tall shelves: a shelf 20 high takes a
            // run of 15 but not one of 13, which opens a shelf of its own if the page has room.
            if (h <= shelf.height && static_cast<float>(h) >= static_cast<float>(shelf.height) * SHELF_FIT &&
                shelf.x + w <= TextAtlas::PAGE_SIZE) {
                at = SDL_Point{shelf.x, shelf.y};
                shelf.x += w;
                pageIndex = static_cast<int>(p);
                return true;
            }
        }
        if (page.nextY + h <= TextAtlas::PAGE_SIZE) {
            // The new shelf starts with x at w, as this run already fills its left end.
            page.shelves.push_back(Shelf{page.nextY, h, w});
            at = SDL_Point{0, page.nextY};
            page.nextY += h;
            pageIndex = static_cast<int>(p);
            return true;
        }
    }
    return false;
}

// The runs hold raw pointers to these textures, so they are cleared together with them. Whoever
// kept a TextRaster must compare Generation() before using it again.
void DropAll(TextAtlasState& s)
{
    for (Page& page : s.pages) {
        s.retired.push_back(std::move(page.texture));
    }
    for (auto& t : s.own) {
        s.retired.push_back(std::move(t));
    }
    s.pages.clear();
    s.own.clear();
    s.runs.clear();
    ++s.generation;
}

}  // namespace

// Failures are not cached, so the next call for the same run tries again.
const TextRaster* TextAtlas::Get(int face, bool bold, int pixelSize, std::string_view script, std::string_view text)
{
    if (text.empty() || !Renderer::IsReady()) {
        return nullptr;
    }
    TextAtlasState& s = SharedTextAtlas();
    // The text comes last, so a '|' inside it cannot shift the fields before it.
    std::string key = fmt::format("{}|{}|{}|{}|{}", face, bold ? 1 : 0, pixelSize, script, text);
    if (const auto it = s.runs.find(key); it != s.runs.end()) {
        return &it->second;
    }
    const SurfacePtr glyphs = Rasterise(face, bold, pixelSize, script, text);
    if (!glyphs) {
        return nullptr;
    }
    ++s.rasterCount;
    TextRaster raster;
    raster.ascent = TTF_FontAscent(FontLibrary::Font(face, bold, pixelSize));
    const int w = glyphs->w + 2 * PAD;
    const int h = glyphs->h + 2 * PAD;
    // The border counts: a run 1022 wide needs 1024 and still fits a page, while one of 1023 needs
    // 1025 and gets a texture to itself, with its rectangle starting at 0, 0.
    if (w > PAGE_SIZE || h > PAGE_SIZE) {
        std::shared_ptr<Texture> texture = Texture::FromSurface(glyphs.get(), "text");
        if (!texture) {
            return nullptr;
        }
        texture->ReportChanges();  // never updated
        raster.texture = texture.get();
        raster.rect = SDL_Rect{0, 0, glyphs->w, glyphs->h};
        s.own.push_back(std::move(texture));
        return &s.runs.emplace(std::move(key), raster).first->second;
    }
    int pageIndex = -1;
    SDL_Point at{0, 0};
    // Existing pages first, then a new one, after dropping everything if MAX_PAGES is reached. A
    // fresh page has room for this run, as larger ones were handled above. Dropping comes before
    // the run is stored, so the run belongs to the new generation.
    if (!Allocate(s, w, h, pageIndex, at)) {
        if (static_cast<int>(s.pages.size()) >= MAX_PAGES) {
            DropAll(s);
        }
        if (!NewPage(s) || !Allocate(s, w, h, pageIndex, at)) {
            if (!s.failureReported) {
                spdlog::error("Text atlas: no page for a run of {}x{}", w, h);
                s.failureReported = true;
            }
            return nullptr;
        }
    }
    Page& page = s.pages[static_cast<std::size_t>(pageIndex)];
    SurfacePtr converted;
    const SDL_Surface* source = glyphs.get();
    // SDL_UpdateTexture copies bytes without converting them, so the pixels must already be in the
    // page's format.
    if (glyphs->format->format != page.format) {
        converted.reset(SDL_ConvertSurfaceFormat(glyphs.get(), page.format, 0));
        if (!converted) {
            return nullptr;
        }
        source = converted.get();
    }
    // A run of 100x20 takes 102x22 on the page; placed at (0, 22), its pixels start at (1, 23),
    // and the border stays transparent.
    const SDL_Rect dest{at.x + PAD, at.y + PAD, glyphs->w, glyphs->h};
    if (SDL_UpdateTexture(page.texture->Handle(), &dest, source->pixels, source->pitch) != 0) {
        if (!s.failureReported) {
            spdlog::error("Text atlas upload failed: {}", SDL_GetError());
            s.failureReported = true;
        }
        return nullptr;
    }
    page.texture->Changed();
    raster.texture = page.texture.get();
    raster.rect = dest;
    return &s.runs.emplace(std::move(key), raster).first->second;
}

SurfacePtr TextAtlas::Rasterise(int face, bool bold, int pixelSize, std::string_view script, std::string_view text)
{
    TextAtlasState& s = SharedTextAtlas();
    TTF_Font* font = text.empty() ? nullptr : FontLibrary::Font(face, bold, pixelSize);
    if (!font) {
        return nullptr;
    }
    // Script and direction are settings that stay on the font, so they are set right before
    // rendering. TextLayout::Measure sets the same ones, which keeps measured and drawn widths in
    // step.
    if (!script.empty() && FontLibrary::Shaping()) {
        TTF_SetFontScriptName(font, std::string(script).c_str());
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    }
    // A string_view need not end in a zero byte, which SDL_ttf expects.
    const std::string run(text);
    SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, run.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!glyphs && !s.failureReported) {
        spdlog::error("Text could not be rasterised: {}", TTF_GetError());
        s.failureReported = true;
    }
    return glyphs;
}

void TextAtlas::Validate()
{
    TextAtlasState& s = SharedTextAtlas();
    // What was dropped since the last call is no longer queued for drawing by now.
    s.retired.clear();
    for (const Page& page : s.pages) {
        if (!page.texture || !page.texture->Handle()) {
            // The renderer went away under the pages.
            DropAll(s);
            s.retired.clear();
            return;
        }
    }
}

// Starts at 1, so a caller that begins with 0 sees its copy as out of date.
unsigned TextAtlas::Generation() { return SharedTextAtlas().generation; }

// Counts the rasters made for Get, not direct calls to Rasterise, and is not set back by Reset.
std::uint64_t TextAtlas::RasterCount() { return SharedTextAtlas().rasterCount; }

int TextAtlas::PageCount() { return static_cast<int>(SharedTextAtlas().pages.size()); }

// The generation goes on counting rather than starting over, so rasters kept from before are still
// recognised as stale.
void TextAtlas::Reset()
{
    TextAtlasState& s = SharedTextAtlas();
    DropAll(s);
    s.retired.clear();
    s.failureReported = false;
}

}  // namespace eng
