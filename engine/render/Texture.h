#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <SDL2/SDL_blendmode.h>
#include <SDL2/SDL_render.h>
#include <SDL2/SDL_surface.h>

namespace eng {

class PixelRuns;

// An SDL texture of the renderer, with its size and resource name.
class Texture {
public:
    // A PNG or JPG sprite under the assets folder, loaded once per path. Missing or broken files
    // are logged once and give nullptr.
    static std::shared_ptr<Texture> LoadSprite(std::string_view resourcePath);
    // fixedPixels: the texture is never updated, so drawing may rely on what its regions hold.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name, bool fixedPixels = false);
    static void ClearCache();

    struct Key {
    private:
        Key() = default;
        friend class Texture;
    };
    Texture(Key, SDL_Texture* texture, int width, int height, std::string name);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::string& Name() const { return m_name; }
    // Null once the renderer that owned it is gone.
    SDL_Texture* Handle() const { return m_texture.get(); }

    // Runs of one colour and of opaque pixels, for textures whose pixels never change; else null.
    const PixelRuns* Runs() const { return m_runs.get(); }

    // Unique in the process (an address may come back for another texture).
    std::uint64_t id() const { return m_id; }
    // Whether every change of the pixels is known: fixed ones, or an owner that reports each update (Changed), so a
    // picture drawn from the texture may be kept while its revision stays.
    bool changesKnown() const { return m_runs || m_changesReported; }
    void ReportChanges() { m_changesReported = true; }
    void Changed() { ++m_revision; }
    unsigned revision() const { return m_revision; }

    // Brings the texture's blend mode in line with the renderer's before a draw.
    void UseBlendMode(SDL_BlendMode mode) const;

private:
    struct Deleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };

    void Release();

    friend class Renderer;

    std::unique_ptr<SDL_Texture, Deleter> m_texture;
    int m_width = 0;
    int m_height = 0;
    std::string m_name;
    std::unique_ptr<const PixelRuns> m_runs;
    std::uint64_t m_id = 0;
    unsigned m_revision = 0;
    bool m_changesReported = false;
    mutable SDL_BlendMode m_blendMode = SDL_BLENDMODE_BLEND;
};

}  // namespace eng
