#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

// A scratch folder of its own under this test process's temporary folder, removed with everything in it
// when the object goes. The process folder itself goes when the process ends, so a test that forgets a file
// still leaves nothing behind.
class TempFolder {
public:
    // label shows in the folder's name, for a person looking at a failed run.
    explicit TempFolder(std::string_view label = "scratch");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

    // Writes a file under the folder (relative carries its extension), making the folders on the way.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view content) const;
    std::filesystem::path Write(const std::filesystem::path& relative, std::span<const std::uint8_t> content) const;

    // This process's folder under the system's temporary folder, made on first use.
    static const std::filesystem::path& ProcessRoot();

    // Where a test keeps a picture for a person to look at: the folder named by GECKO_TEST_PICTURES, kept,
    // or else this process's folder, removed at its end.
    static std::filesystem::path PictureFile(std::string_view name);

private:
    std::filesystem::path m_path;
};
