#include "support/MirroredAssets.h"

#include "engine/res/Resources.h"

namespace fs = std::filesystem;

MirroredAssets::MirroredAssets(const std::set<std::string>& without) : TempAssets("mirrored-assets"), m_without(without)
{
    // TempAssets has already pointed the resources here; the previous root is the shipped one.
    Mirror(fs::absolute(Previous()), Root(), "");
}

void MirroredAssets::Mirror(const fs::path& from, const fs::path& to, const std::string& relative)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (m_without.count(path) > 0) {
            continue;
        }
        // A folder holding a left-out file is rebuilt; any other is linked whole.
        const auto inside = m_without.lower_bound(path + "/");
        if (entry.is_directory() && inside != m_without.end() && inside->rfind(path + "/", 0) == 0) {
            fs::create_directories(to / name);
            Mirror(entry.path(), to / name, path);
        } else {
            fs::create_symlink(entry.path(), to / name);
        }
    }
}
