#pragma once

#include <filesystem>
#include <string_view>

#include "support/TempFolder.h"

// A scratch assets folder that the resource loader reads from while the object lives.
class TempAssets : public TempFolder {
public:
    explicit TempAssets(std::string_view label = "assets");
    ~TempAssets();

    const std::filesystem::path& Root() const { return Path(); }
    // Where the resources were read from before.
    const std::filesystem::path& Previous() const { return m_previous; }

private:
    std::filesystem::path m_previous;
};
