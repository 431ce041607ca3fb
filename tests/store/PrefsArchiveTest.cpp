/*
 * Tests replacing the whole contents of the Prefs store through PrefsArchive::ReplaceAll, along
 * with the Prefs::Entries listing used to compare contents. For a store on disk, a replacement
 * must leave the new values in the same file, the old ones in a backup beside it, and queued items
 * in place. When it fails or is refused, the old store must remain open with its values. Prefs is
 * one process-wide store, so looking into another file means closing the current one for a moment.
 */
#include "engine/store/PrefsArchive.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using eng::Prefs;
using eng::PrefsArchive;
using Entries = std::vector<Prefs::Entry>;

namespace {

class PrefsArchiveFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_folder.Path();
        m_db = m_dir / "prefs.sqlite";
        ASSERT_TRUE(Prefs::Open(m_db));
        Prefs::SetInt("CurrentLevel", 12);
        Prefs::SetString("Gold", "12.5");
        Prefs::SetFloat("Volume", 0.25f);
    }
    void TearDown() override { Prefs::Close(); }

    // Finds backups by the start of their name, as the rest of it varies; rfind with position 0
    // matches only at the beginning.
    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().filename().string().rfind("prefs.sqlite.backup-", 0) == 0) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    // Only one store can be open at a time, so this closes the current one, reads the other file
    // and then reopens the first. If no file was open before, the store is left closed.
    static Entries EntriesOf(const fs::path& file)
    {
        const fs::path open = Prefs::File();
        Prefs::Close();
        Prefs::Open(file);
        Entries out = Prefs::Entries();
        Prefs::Close();
        if (!open.empty()) {
            Prefs::Open(open);
        }
        return out;
    }

    TempFolder m_folder{"archive"};
    fs::path m_dir;
    fs::path m_db;
};

// What SetUp writes, in the key order that Entries returns, so the two can be compared directly.
const Entries OLD = {{"CurrentLevel", 12}, {"Gold", std::string("12.5")}, {"Volume", 0.25f}};

}  // namespace

TEST(PrefsEntries, ListEveryKindByKey)
{
    Prefs::Close();
    Prefs::SetString("b", std::string("x\0y", 3));
    Prefs::SetInt("a", -7);
    Prefs::SetFloat("c", 1.5f);
    Prefs::SetString("B", "");
    // Keys are ordered by byte value, so "B" (66) comes before "a" (97). The explicit length of 3
    // keeps the zero byte inside "x\0y", where a plain literal would end at "x".
    const Entries expected = {{"B", std::string()}, {"a", -7}, {"b", std::string("x\0y", 3)}, {"c", 1.5f}};
    EXPECT_EQ(Prefs::Entries(), expected);
    Prefs::SetFloat("c", std::numeric_limits<float>::quiet_NaN());
    // NaN is not equal to itself, so it cannot go into the list comparison above and is checked
    // alone; "c" is the last key, hence back().
    EXPECT_TRUE(std::isnan(std::get<float>(Prefs::Entries().back().value)));
    Prefs::DeleteAll();
}

TEST(PrefsEntries, AStoreInMemoryIsReplacedWhole)
{
    Prefs::Close();
    Prefs::SetInt("stale", 1);
    const Entries next = {{"CurrentLevel", 3}, {"Name", std::string("gecko")}};
    const PrefsArchive::Result result = PrefsArchive::ReplaceAll(next);
    EXPECT_TRUE(result.ok) << result.error;
    // A store in memory has no file to keep, so success comes with an empty backup path.
    EXPECT_TRUE(result.backup.empty());
    EXPECT_EQ(Prefs::Entries(), next);
    Prefs::DeleteAll();
}

TEST_F(PrefsArchiveFile, TheNewStoreTakesThePlaceOfTheOldWhichIsKept)
{
    const Entries next = {{"CurrentLevel", 40}, {"Gold", std::string("900")}, {"OpenSound", 0}};
    const PrefsArchive::Result result = PrefsArchive::ReplaceAll(next);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Prefs::File(), m_db) << "the store is open again on its own file";
    EXPECT_EQ(Prefs::Entries(), next);
    Prefs::SetInt("Later", 1);
    EXPECT_EQ(Prefs::GetInt("Later"), 1);

    ASSERT_EQ(Backups(), std::vector<fs::path>{result.backup});
    // EntriesOf reopens m_db afterwards, so the test goes on with the store it had.
    EXPECT_EQ(EntriesOf(result.backup), OLD);
    EXPECT_FALSE(fs::exists(m_dir / "prefs.sqlite.import"));

    // The next open (a restart) reads the new values.
    Prefs::Close();
    // The three replaced values plus "Later", written after the replacement, make four.
    EXPECT_EQ(EntriesOf(m_db).size(), next.size() + 1);
}

TEST_F(PrefsArchiveFile, QueuedItemsStayWithTheDevice)
{
    Prefs::QueuePush("outbox", "first");
    Prefs::QueuePush("other", "x");
    Prefs::QueuePush("outbox", "second");
    ASSERT_TRUE(PrefsArchive::ReplaceAll({{"CurrentLevel", 2}}).ok);
    std::vector<std::string> outbox;
    for (const Prefs::QueuedItem& item : Prefs::QueuePeek("outbox", 10)) {
        outbox.push_back(item.payload);
    }
    // Only values are replaced: both queues keep their items, and "outbox" keeps its order
    // although a push to "other" came in between.
    EXPECT_EQ(outbox, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Prefs::QueueSize("other"), 1u);
    EXPECT_EQ(Prefs::Entries(), (Entries{{"CurrentLevel", 2}}));
}

TEST_F(PrefsArchiveFile, AFailureLeavesTheOldStoreOpenAndUntouched)
{
    // Where the new store would be written lies a folder.
    fs::create_directories(m_dir / "prefs.sqlite.import" / "x");
    LogCapture capture;
    const PrefsArchive::Result result = PrefsArchive::ReplaceAll({{"CurrentLevel", 1}});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(capture.HasError("the store is unchanged"));
    EXPECT_EQ(Prefs::File(), m_db);
    EXPECT_EQ(Prefs::Entries(), OLD);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(PrefsArchiveFile, NotInsideAStep)
{
    // The open transaction alone must cause the refusal. The empty list would otherwise wipe the
    // values, so finding OLD intact shows that nothing was replaced.
    const Prefs::Transaction step;
    EXPECT_FALSE(PrefsArchive::ReplaceAll({}).ok);
    EXPECT_EQ(Prefs::Entries(), OLD);
}
