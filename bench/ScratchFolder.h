#pragma once
// A data folder of this benchmark run's own (two runs side by side never share a store), removed when the run ends.

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace bench {

inline std::filesystem::path ScratchFolder(const std::string& name)
{
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder{std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))};
    return folder.path;
}

}  // namespace bench
