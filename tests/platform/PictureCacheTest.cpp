// Decoded pictures kept between starts: read back only for the file and processing they were made from.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/res/PictureCache.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using eng::PictureCache;
namespace fs = std::filesystem;

// The number itself does not matter; the tests need one value to write with and a different one,
// VERSION + 1, to read with.
constexpr std::uint32_t VERSION = 7;

class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Plain text will do, because Write is handed finished pixels and never needs this file
        // decoded. The file is there so that changes to it can be noticed.
        source = folder.Write("art/leaf.png", std::string_view("stands for a picture file"));
        PictureCache::SetFolder(folder / "pictures");
    }
    // The cache folder is static state, so it is unset before the scratch folder is destroyed
    // along with the fixture.
    void TearDown() override { PictureCache::SetFolder({}); }

    // Three pixels a row, in rows padded to 16 bytes as a surface's are.
    void WriteEntry()
    {
        // Three pixels of 4 bytes make 12 bytes a row, followed by 4 of padding. The 0xEE filler
        // would show up in the result if padding were ever stored as pixels.
        std::vector<std::uint8_t> padded(16 * 2, 0xEE);
        for (int i = 0; i < 12; ++i) {
            padded[i] = static_cast<std::uint8_t>(i);
            padded[16 + i] = static_cast<std::uint8_t>(100 + i);
        }
        PictureCache::Write(source, VERSION, 3, 2, padded.data(), 16);
    }
    // Returns the first file found, so it names the right entry only while the folder holds a
    // single one.
    fs::path Entry() const
    {
        for (const auto& e : fs::directory_iterator(folder / "pictures")) {
            return e.path();
        }
        return {};
    }

    TempFolder folder{"picture-cache"};
    fs::path source;
};

TEST_F(PictureCacheTest, APictureComesBackPackedAsItWasWritten)
{
    EXPECT_FALSE(PictureCache::Read(source, VERSION)) << "nothing kept yet";
    WriteEntry();
    const auto picture = PictureCache::Read(source, VERSION);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    // The rows must come back without padding: 24 bytes, 0 to 11 and then 100 to 111.
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 12; ++i) {
        expected.push_back(static_cast<std::uint8_t>(i));
    }
    for (int i = 0; i < 12; ++i) {
        expected.push_back(static_cast<std::uint8_t>(100 + i));
    }
    EXPECT_EQ(picture->pixels, expected);
}

TEST_F(PictureCacheTest, AnEntryThatNoLongerMatchesReadsAsNone)
{
    // Two kinds of mismatch are told apart. A source file or version that differs just makes the
    // entry stale and is not logged, and the same goes for a file that is no entry at all. An
    // entry that is recognised but spoiled inside is logged as damaged.
    const struct {
        const char* what;
        std::function<void(const fs::path& source, const fs::path& entry)> change;
        std::uint32_t version;
        bool damaged;  // said in the log
    } cases[] = {
        {"the file grew", [](const fs::path& s, const fs::path&) { std::ofstream(s, std::ios::app) << "more"; },
         VERSION, false},
        {"the file was touched",
         [](const fs::path& s, const fs::path&) {
             // The size stays the same, so the time alone has to give the change away.
             fs::last_write_time(s, fs::last_write_time(s) + std::chrono::seconds(5));
         },
         VERSION, false},
        {"another processing", [](const fs::path&, const fs::path&) {}, VERSION + 1, false},
        {"a pixel flipped",
         [](const fs::path&, const fs::path& e) {
             // Opened for reading and writing so that the rest of the entry stays; a plain output
             // stream would empty the file first.
             std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(-1, std::ios::end);
             f.put('\x55');
         },
         VERSION, true},
        {"cut short", [](const fs::path&, const fs::path& e) { fs::resize_file(e, fs::file_size(e) - 5); }, VERSION,
         true},
        {"bytes after the pixels", [](const fs::path&, const fs::path& e) { std::ofstream(e, std::ios::app) << "x"; },
         VERSION, true},
        {"not an entry at all", [](const fs::path&, const fs::path& e) { std::ofstream(e) << "junk"; }, VERSION,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves exactly one entry after WriteEntry, as Entry needs.
        fs::remove_all(folder / "pictures");
        // Earlier cases append to the source or move its time, so it is put back before the entry
        // is written.
        std::ofstream(source) << "stands for a picture file";
        WriteEntry();
        // Proves that the entry was readable before the change, so the refusal below is due to the
        // change.
        ASSERT_TRUE(PictureCache::Read(source, VERSION));
        c.change(source, Entry());
        // Started after the set-up, so it counts the messages of the one read that follows.
        const LogCapture log;
        EXPECT_FALSE(PictureCache::Read(source, c.version));
        EXPECT_EQ(log.Count("damaged"), c.damaged ? 1 : 0) << log.Text();
        // Written afresh, it holds again.
        if (c.version == VERSION) {
            // The source may have changed by now; the new entry is made for it as it stands and
            // replaces the bad one.
            WriteEntry();
            EXPECT_TRUE(PictureCache::Read(source, VERSION));
        }
    }
}

TEST_F(PictureCacheTest, AFolderThatCannotBeWrittenIsNamedOnceAndNothingIsKept)
{
    // No folder can be created below a plain file, so each write must fail.
    const fs::path blocked = folder.Write("blocked", std::string_view("a file where the folder would go"));
    PictureCache::SetFolder(blocked / "pictures");
    const LogCapture log;
    WriteEntry();
    WriteEntry();
    // Two failed writes, one message: a game with many pictures must not fill the log.
    EXPECT_EQ(log.Count("cannot be kept"), 1) << log.Text();
    EXPECT_FALSE(PictureCache::Read(source, VERSION));

    // An empty path turns the cache off.
    PictureCache::SetFolder({});
    WriteEntry();
    EXPECT_FALSE(PictureCache::Read(source, VERSION)) << "off keeps nothing";
}

}  // namespace
