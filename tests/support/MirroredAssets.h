#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/TempAssets.h"

// The shipped assets (the resource root when made) seen through a scratch folder of links, with some files left
// out: a game with a missing template or table, without copying the rest.
class MirroredAssets : public TempAssets {
public:
    // without: paths relative to the assets folder, extension included ("Prefabs/Gecko/GeckoBody.json").
    explicit MirroredAssets(const std::set<std::string>& without);

private:
    void Mirror(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& relative);

    std::set<std::string> m_without;
};
