/*
 * Stores decoded pixels on disk, one entry file per source picture: a fixed header followed by the
 * packed rows. Write describes the source as it stands, adds the picture's size and checksum to
 * that description and renames the finished entry into place. Read describes the source again and
 * accepts the entry only when the two descriptions agree and the pixels match the checksum. Both
 * reach the entry through the same name, built from the source path and the shared folder.
 * SetFolder has to come first, since with an empty folder both return at once.
 */
#include "engine/res/PictureCache.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace eng {

namespace {

constexpr std::array<char, 4> MAGIC{'G', 'P', 'I', 'C'};

// Goes to disk as raw bytes, so field order and sizes are the file format: 4+4+8+8+4+4+4+4 = 40
// bytes, with no padding between. A changed layout needs a changed MAGIC, or old entries would be
// read into the wrong fields.
struct Header {
    std::array<char, 4> magic = MAGIC;
    std::uint32_t version = 0;
    std::uint64_t sourceSize = 0;
    std::int64_t sourceTime = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t crc = 0;  // of the pixels
    std::uint32_t reserved = 0;
};

struct PictureCacheState {
    fs::path folder;
    // Set by a failed write and cleared by SetFolder; while set, Write returns before doing any
    // work.
    bool writeFailed = false;
};

PictureCacheState& SharedPictureCache()
{
    static PictureCacheState state;
    return state;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The source as it is now, or nothing when it cannot be looked at.
std::optional<Header> Describe(const fs::path& source, std::uint32_t version)
{
    std::error_code ec;
    const auto size = fs::file_size(source, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto time = fs::last_write_time(source, ec);
    if (ec) {
        return std::nullopt;
    }
    Header h;
    h.version = version;
    h.sourceSize = size;
    // Raw clock ticks, compared for equality only, so the clock's epoch does not matter.
    h.sourceTime = static_cast<std::int64_t>(time.time_since_epoch().count());
    return h;
}

// One entry per source file: its name and a hash of its whole path.
fs::path EntryFor(const fs::path& source)
{
    const std::string full = source.string();
    // The hash covers folder and extension, which the stem leaves out: a/icon.png, b/icon.png and
    // a/icon.jpg share the stem "icon" but differ in the hashed text.
    const auto hash = crc32(0, reinterpret_cast<const Bytef*>(full.data()), static_cast<uInt>(full.size()));
    return SharedPictureCache().folder / fmt::format("{}-{:08x}.pic", source.stem().string(), hash);
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size)
{
    uLong crc = crc32(0, nullptr, 0);
    // zlib takes at most 4 GB at a time; pictures are far smaller, but the loop keeps it honest.
    while (size > 0) {
        // Pieces of 1 GiB fit zlib's 32-bit length. The largest picture Read accepts, 16384 x
        // 16384 x 4 bytes, is exactly one piece.
        const auto n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

void PictureCache::SetFolder(fs::path folder)
{
    PictureCacheState& s = SharedPictureCache();
    s.folder = std::move(folder);
    s.writeFailed = false;
}

const fs::path& PictureCache::Folder() { return SharedPictureCache().folder; }

std::optional<PictureCache::Picture> PictureCache::Read(const fs::path& source, std::uint32_t version)
{
    if (SharedPictureCache().folder.empty()) {
        return std::nullopt;
    }
    const std::optional<Header> now = Describe(source, version);
    if (!now) {
        return std::nullopt;
    }
    const FilePtr file(std::fopen(EntryFor(source).c_str(), "rb"));
    Header kept;
    // The order matters: the fields mean something only once a whole header has been read, and the
    // size limits stand before the resize below, so a damaged header cannot ask for more than 1
    // GiB.
    if (!file || std::fread(&kept, sizeof kept, 1, file.get()) != 1 || kept.magic != MAGIC ||
        kept.version != now->version || kept.sourceSize != now->sourceSize || kept.sourceTime != now->sourceTime ||
        kept.width == 0 || kept.height == 0 || kept.width > 16384 || kept.height > 16384) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = static_cast<int>(kept.width);
    picture.height = static_cast<int>(kept.height);
    picture.pixels.resize(static_cast<std::size_t>(kept.width) * kept.height * 4);
    // The fgetc makes a longer file count as damaged too: the entry must end right after its last
    // pixel.
    if (std::fread(picture.pixels.data(), 1, picture.pixels.size(), file.get()) != picture.pixels.size() ||
        std::fgetc(file.get()) != EOF || Crc(picture.pixels.data(), picture.pixels.size()) != kept.crc) {
        spdlog::warn("Kept picture of {} is damaged; decoding the file again", source.string());
        return std::nullopt;
    }
    return picture;
}

void PictureCache::Write(const fs::path& source, std::uint32_t version, int width, int height,
                         const std::uint8_t* pixels, int pitch)
{
    PictureCacheState& s = SharedPictureCache();
    if (s.folder.empty() || s.writeFailed || width <= 0 || height <= 0) {
        return;
    }
    std::optional<Header> header = Describe(source, version);
    if (!header) {
        return;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> packed(row * height);
    for (int y = 0; y < height; ++y) {
        // Drops the padding of each source row: at width 3 and pitch 16, 12 bytes are copied and 4
        // skipped. The offset is signed, so a negative pitch steps backwards through memory.
        std::memcpy(packed.data() + row * y, pixels + static_cast<std::ptrdiff_t>(pitch) * y, row);
    }
    header->width = static_cast<std::uint32_t>(width);
    header->height = static_cast<std::uint32_t>(height);
    header->crc = Crc(packed.data(), packed.size());

    const fs::path entry = EntryFor(source);
    // The process id keeps two running copies from writing into one temporary file. It lies in the
    // entry's own folder, so the rename stays within one file system.
    const fs::path temp = fs::path(entry).concat(fmt::format(".{}.tmp", ::getpid()));
    std::error_code ec;
    fs::create_directories(s.folder, ec);
    bool written = false;
    if (FilePtr file(std::fopen(temp.c_str(), "wb")); file) {
        written = std::fwrite(&*header, sizeof *header, 1, file.get()) == 1 &&
                  std::fwrite(packed.data(), 1, packed.size(), file.get()) == packed.size();
        // Closing flushes what is still buffered, so its result counts as well. It stands left of
        // the && to run even after a failed write, and release() keeps the deleter from closing
        // the file again.
        written = std::fclose(file.release()) == 0 && written;
    }
    if (written) {
        fs::rename(temp, entry, ec);
        written = !ec;
    }
    if (!written) {
        fs::remove(temp, ec);
        s.writeFailed = true;
        spdlog::warn("Decoded pictures cannot be kept in {}; they are decoded at every start", s.folder.string());
    }
}

}  // namespace eng
