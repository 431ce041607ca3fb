/*
 * Gives each object a scratch folder of its own inside one folder per process. ProcessRoot creates
 * the outer folder on first use, and the constructor adds a numbered subfolder to it. The
 * subfolder is removed with its object, the outer one when the process ends normally.
 */
#include "support/TempFolder.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Removes the process folder when the process ends normally.
class ProcessFolder {
public:
    ProcessFolder()
    {
        std::string pattern = (fs::temp_directory_path() / ("gecko-test-" + std::to_string(::getpid()) + "-XXXXXX"))
                                  .string();
        // mkdtemp fills in the X characters in place, so pattern then holds the real path. If it
        // fails, a name with just the process id is used.
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        } else {
            m_path = fs::temp_directory_path() / ("gecko-test-" + std::to_string(::getpid()));
            fs::create_directories(m_path);
        }
        m_owner = ::getpid();
    }
    ~ProcessFolder()
    {
        // A forked child (a death test) leaves the folder to its parent.
        if (::getpid() == m_owner) {
            // With an error code, remove_all reports a file system failure there instead of
            // throwing from a destructor.
            std::error_code ec;
            fs::remove_all(m_path, ec);
        }
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    pid_t m_owner = 0;
};

// Turns a label into a single folder name: "a/b" becomes "a-b" and adds no extra level. Different
// labels may end up the same; the counter in the constructor keeps their folders apart.
std::string SafeName(std::string_view label)
{
    std::string name(label);
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        c = plain ? c : '-';
    }
    return name;
}

}  // namespace

const fs::path& TempFolder::ProcessRoot()
{
    static const ProcessFolder folder;
    return folder.Path();
}

TempFolder::TempFolder(std::string_view label)
{
    static std::atomic<int> counter{0};
    // The first folder, if labelled "assets", is "assets-0". The counter is atomic, so threads get
    // different numbers.
    m_path = ProcessRoot() / (SafeName(label) + "-" + std::to_string(counter++));
    std::error_code ec;
    fs::remove_all(m_path, ec);
    fs::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // A test may have taken the write right away to see a failure.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

fs::path TempFolder::Write(const fs::path& relative, std::string_view content) const
{
    return Write(relative,
                 std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

fs::path TempFolder::Write(const fs::path& relative, std::span<const std::uint8_t> content) const
{
    // The path must be relative, because joining an absolute one would discard m_path.
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return file;
}

fs::path TempFolder::PictureFile(std::string_view name)
{
    // When the variable is set and not empty, pictures go to that folder and outlive the run;
    // otherwise they vanish with the process folder.
    if (const char* kept = std::getenv("GECKO_TEST_PICTURES"); kept && *kept) {
        fs::create_directories(kept);
        return fs::path(kept) / fs::path(name);
    }
    return ProcessRoot() / fs::path(name);
}
