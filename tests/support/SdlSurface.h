#pragma once

#include <memory>

#include <SDL2/SDL_surface.h>

// An SDL surface freed when it goes.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
