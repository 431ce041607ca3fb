#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace eng {

// Decoded pictures kept in a folder of the data folder, so a start reads their pixels instead of decoding the same
// files again. An entry holds for its source file at one size and modification time and for one version of the
// caller's processing; anything else, a damaged entry included, reads as no entry and is written afresh.
class PictureCache {
public:
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;  // four bytes a pixel, rows packed
    };

    // Where entries go; empty turns the cache off (the default).
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& Folder();

    static std::optional<Picture> Read(const std::filesystem::path& source, std::uint32_t version);
    // Written beside and renamed over, so a run killed half-way leaves no half entry. A folder that cannot be
    // written is reported once and the cache goes on without it.
    static void Write(const std::filesystem::path& source, std::uint32_t version, int width, int height,
                      const std::uint8_t* pixels, int pitch);
};

}  // namespace eng
