/*
 * Binds the SDL2_image functions at run time on the first Load or SavePng and forwards calls to
 * them. The outcome of that one attempt, pointers or an error text, is kept for the rest of the
 * process, so a failure is not retried.
 */
#include "engine/render/ImageFiles.h"

#include <mutex>

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_image.h>

#include "engine/platform/LateLibrary.h"

namespace eng {

namespace {

struct ImageApi {
    decltype(&::IMG_Load) load = nullptr;
    decltype(&::IMG_SavePNG) savePng = nullptr;
    std::string error;
};

const ImageApi& ImageLibrary()
{
    static LateLibrary library("libSDL2_image-2.0.so.0");
    static std::once_flag once;
    static ImageApi api;
    std::call_once(once, [] {
        decltype(&::IMG_Init) init = nullptr;
        if (!library.Handle()) {
            api.error = library.Error();
        } else if (library.Bind("IMG_Init", init, api.error) && library.Bind("IMG_Load", api.load, api.error) &&
                   library.Bind("IMG_SavePNG", api.savePng, api.error)) {
            init(IMG_INIT_PNG | IMG_INIT_JPG);
        } else {
            // Some functions may have been bound before one failed. Clearing both makes a null
            // pointer mean the library is unusable: if only IMG_SavePNG is missing, Load fails
            // too.
            api.load = nullptr;
            api.savePng = nullptr;
        }
    });
    return api;
}

}  // namespace

SDL_Surface* ImageFiles::Load(const std::string& file)
{
    const ImageApi& api = ImageLibrary();
    if (!api.load) {
        // Passed through "%s" so that a percent sign in the message is not read as a format.
        SDL_SetError("%s", api.error.c_str());
        return nullptr;
    }
    return api.load(file.c_str());
}

int ImageFiles::SavePng(SDL_Surface* surface, const std::string& file)
{
    const ImageApi& api = ImageLibrary();
    if (!api.savePng) {
        return SDL_SetError("%s", api.error.c_str());
    }
    return api.savePng(surface, file.c_str());
}

}  // namespace eng
