#pragma once

#include <string>

#include <SDL2/SDL_surface.h>

namespace eng {

// Picture files through SDL2_image, opened at the first file decoded or written rather than linked: a start that
// finds its sprites decoded in the picture cache needs none of its codecs (png, jpeg, tiff, webp...), which cost
// the loader a few milliseconds at every start.
class ImageFiles {
public:
    // A new surface, or nullptr with the reason in SDL_GetError() (a missing library included).
    static SDL_Surface* Load(const std::string& file);
    // 0 once written, else the reason in SDL_GetError().
    static int SavePng(SDL_Surface* surface, const std::string& file);
};

}  // namespace eng
