#pragma once

#include <memory>

#include <SDL2/SDL_surface.h>

namespace eng {

// An SDL surface freed when its owner goes.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace eng
