// SDL's own floor for a headless start: the offscreen video driver, a software renderer over a surface of the
// game's headless size, one cleared and presented frame, and out. The start-up benchmark runs it beside the game.
#include <SDL2/SDL.h>

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        return 1;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 24, 38, 30, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(target);
    SDL_Quit();
    return renderer ? 0 : 1;
}
