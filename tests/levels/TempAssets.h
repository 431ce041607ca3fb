/*
 * Points the resource loader at a fresh temporary folder, lets a test write files into it, and
 * puts the former root back on destruction. The root is global state, so objects that overlap must
 * be destroyed in reverse order of creation.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/res/Resources.h"

// A scratch assets folder that the resource loader reads from while the object lives.
class TempAssets {
public:
    TempAssets() : m_previous(eng::Resources::Root())
    {
        // Process id plus counter keeps folder names apart between parallel test processes and
        // between objects in one process.
        static std::atomic<int> counter{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("gecko-levels-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        eng::Resources::SetRoot(m_root);
    }
    ~TempAssets()
    {
        // The root is restored before its folder goes, and the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        eng::Resources::SetRoot(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    // relative carries its extension ("Levels/a.json").
    std::filesystem::path Write(std::string_view relative, std::string_view content) const
    {
        return Write(relative, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()),
                                                            content.size()));
    }
    std::filesystem::path Write(std::string_view relative, std::span<const std::uint8_t> content) const
    {
        // An absolute path would replace m_root in this join, so the argument has to be relative.
        const std::filesystem::path file = m_root / std::filesystem::path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        return file;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};
