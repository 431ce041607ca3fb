/*
 * Tests the Prefs key-value store and its item queues, both in memory and on an SQLite file.
 * Durability is checked by forking a child that writes and is then killed, after which the parent
 * opens the same file. Other tests give Open damaged, locked, read-only or blocked paths and check
 * which storage it falls back to and what happens to the file. Prefs is one process-wide store, so
 * tests close it or empty it to keep their data apart. Tests that use no file work on the store in
 * memory.
 */
#include "engine/store/Prefs.h"

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

// Root passes every permission check through two capabilities; this thread gives them up while in scope, so a
// read-only file holds root back too. They stay in the permitted set and come back at the end.
class WithoutPermissionOverride {
public:
    // Both calls must succeed for ok() to be true. Only the effective set is reduced, and since
    // the permitted set still holds the two capabilities, the destructor may raise them again
    // without further privilege.
    WithoutPermissionOverride()
    {
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Version 3 of the interface splits the capability bits over two 32-bit entries. These two
        // have the numbers 1 and 2, so both are in the first entry and the mask clears bits 1 and
        // 2.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_ok = m_ok && syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        // If either call failed, nothing was changed, so there is nothing to put back.
        if (m_ok) {
            syscall(SYS_capset, &m_header, m_saved);
        }
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    bool ok() const { return m_ok; }

private:
    // A pid of 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

class PrefsFile : public ::testing::Test {
protected:
    // The "data" folder is not created here, so tests that open m_db straight away also rely on
    // Open to create it.
    void SetUp() override
    {
        m_dir.emplace("prefs");
        m_db = *m_dir / "data" / "prefs.db";
    }
    // The store is closed before its folder is deleted, so no database is open on files that are
    // going away. The optional lets the folder go here, at a chosen point.
    void TearDown() override
    {
        Prefs::Close();
        m_dir.reset();
    }

    // Counts databases and not files: a log moved aside together with its database ends in "-wal"
    // and is left out. The parent folder must exist, or directory_iterator throws.
    std::vector<fs::path> AsideFiles() const
    {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(m_db.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && !name.ends_with("-wal")) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    std::optional<TempFolder> m_dir;
    fs::path m_db;
};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller opens it as a store.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A real store with enough keys to span many pages, closed so everything is in the main file.
std::string ValidStoreBytes(const fs::path& file)
{
    Prefs::Open(file);
    // 400 values of 100 bytes come to 40,000 bytes before keys and overhead, which is more than
    // the 8 pages of 4096 (32,768 bytes) that the caller asserts. Cutting such a file in half
    // loses whole pages.
    for (int i = 0; i < 400; ++i) {
        Prefs::SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    }
    Prefs::Close();
    const std::string bytes = ReadFile(file);
    fs::remove(file);
    return bytes;
}

}  // namespace

TEST_F(PrefsFile, ValuesWrittenBeforeAKillAreThereAtTheNextOpen)
{
    // SIGKILL cannot be caught, so the child runs no destructor and no Close. What the parent
    // finds afterwards is what each call had stored by itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(m_db);
        Prefs::SetInt("CurrentLevel", 1);
        Prefs::SetInt("CurrentLevel", 17);
        Prefs::SetFloat("Volume", 0.25f);
        // This is 2^53 + 1, which a double cannot hold, so any detour through a number would
        // change the text.
        Prefs::SetString("Gold", "9007199254740993");
        Prefs::SetInt("Gone", 5);
        Prefs::DeleteKey("Gone");
        std::raise(SIGKILL);
        // Reached only if the signal fails to end the child. It then exits normally, the parent's
        // check for SIGKILL fails, and the child never goes on to run the remaining tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_db));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", -1), 17);
    EXPECT_EQ(Prefs::GetFloat("Volume", -1.0f), 0.25f);
    EXPECT_EQ(Prefs::GetString("Gold"), "9007199254740993");
    EXPECT_FALSE(Prefs::HasKey("Gone"));
    EXPECT_FALSE(log.HasError()) << log.Text();
}

TEST_F(PrefsFile, AKillInsideAStepKeepsNoneOfItsWritesAndAKillAfterKeepsAll)
{
    struct Case {
        const char* name;
        bool killInside;  // killed before the outermost scope ends
    };
    // Each case starts without a store. Killed inside, "Before" must survive while "Passed" and
    // "Gold" are missing; killed after, it is the other way round. A mix would mean that the step
    // was stored in parts.
    for (const Case c : {Case{"inside", true}, Case{"after", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_db.parent_path());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs::Open(m_db);
            Prefs::SetInt("Before", 1);
            {
                const Prefs::Transaction step;
                Prefs::SetInt("Passed", 1);
                {
                    const Prefs::Transaction inner;  // joins the outer step
                    // The inner scope ends before the kill. If its end committed on its own,
                    // "Gold" would be found in the "inside" case.
                    Prefs::SetString("Gold", "12");
                }
                Prefs::DeleteKey("Before");
                if (c.killInside) {
                    std::raise(SIGKILL);
                }
            }
            std::raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        ASSERT_TRUE(Prefs::Open(m_db));
        EXPECT_EQ(Prefs::HasKey("Passed"), !c.killInside);
        EXPECT_EQ(Prefs::HasKey("Gold"), !c.killInside);
        EXPECT_EQ(Prefs::HasKey("Before"), c.killInside);
        Prefs::Close();
    }
}

// A step delays the commit, not the visibility: its own writes can be read at once.
TEST(Prefs, WritesInsideAStepReadBackBeforeItEnds)
{
    Prefs::DeleteAll();
    {
        const Prefs::Transaction step;
        EXPECT_TRUE(Prefs::InTransaction());
        Prefs::SetInt("Hearts", 2);
        EXPECT_EQ(Prefs::GetInt("Hearts"), 2);
    }
    EXPECT_FALSE(Prefs::InTransaction());
    EXPECT_EQ(Prefs::GetInt("Hearts"), 2);
    Prefs::DeleteAll();
}

TEST(Prefs, EachChangingStepIsOneCommitAndTheHookHearsIt)
{
    Prefs::DeleteAll();
    std::vector<std::uint64_t> heard;
    // The hook refers to the local vector, so it is taken off at the end of the test, before the
    // vector goes away.
    Prefs::SetCommitHook([&heard](std::uint64_t commits) { heard.push_back(commits); });
    struct Case {
        const char* name;
        std::function<void()> action;
        std::uint64_t commits;
    };
    // The cases build on each other. The first writes "Hearts", the second deletes it, and so the
    // third finds no such key and must not commit.
    const Case cases[] = {
        {"a write", [] { Prefs::SetInt("Hearts", 2); }, 1},
        {"a deletion", [] { Prefs::DeleteKey("Hearts"); }, 1},
        {"deleting an absent key", [] { Prefs::DeleteKey("Hearts"); }, 0},
        {"a step of three writes with a nested one",
         [] {
             const Prefs::Transaction step;
             Prefs::SetInt("A", 1);
             Prefs::SetFloat("B", 2.0f);
             // Declared after the outer step, so it is destroyed first. The single commit comes
             // when the outer one ends.
             const Prefs::Transaction inner;
             Prefs::SetString("C", "3");
         },
         1},
        {"a step that writes nothing", [] { const Prefs::Transaction step; }, 0},
        {"a step that only reads", [] {
             const Prefs::Transaction step;
             Prefs::GetInt("A");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = Prefs::CommitCount();
        heard.clear();
        c.action();
        EXPECT_EQ(Prefs::CommitCount() - before, c.commits);
        // Checks the size before back() is used, and shows that the hook is called once per
        // commit; the number it receives is the running total, not a count for this step.
        ASSERT_EQ(heard.size(), c.commits);
        if (c.commits > 0) {
            EXPECT_EQ(heard.back(), Prefs::CommitCount());
        }
    }
    Prefs::SetCommitHook({});
    Prefs::DeleteAll();
}

TEST_F(PrefsFile, UnreadableFileIsMovedAsideAndTheStoreStartsFromDefaults)
{
    const std::string valid = ValidStoreBytes(*m_dir / "valid.db");
    // Makes sure the store is large enough for the truncated cases to cut real content and not
    // just spare space.
    ASSERT_GT(valid.size(), 8u * 4096u);

    std::string otherShape;
    {
        // A healthy database that simply is not ours.
        sqlite3* raw = nullptr;
        fs::create_directories(m_db.parent_path());
        ASSERT_EQ(sqlite3_open((*m_dir / "other.db").c_str(), &raw), SQLITE_OK);
        // Closes the database at the end of this block, before its bytes are read below.
        const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE prefs (name TEXT); INSERT INTO prefs VALUES ('x');", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    otherShape = ReadFile(*m_dir / "other.db");

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string garbage(8192, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        // A fixed formula gives the same bytes on each run. The first two are 0 and, from 7919 >>
        // 3 = 989, 0xDD, so the file does not begin with SQLite's signature.
        garbage[i] = static_cast<char>((i * 7919u) >> 3);
    }
    // The damage varies in kind: 60 bytes is less than SQLite's 100-byte header, half a file still
    // has a good header, and the last case is a sound database whose prefs table has other
    // columns.
    const std::vector<Case> cases{
        {"garbage bytes", garbage},
        {"truncated to half", valid.substr(0, valid.size() / 2)},
        {"truncated inside the header", valid.substr(0, 60)},
        {"text file", "CurrentLevel=17\n"},
        {"another program's database", otherShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_db.parent_path());
        WriteFile(m_db, c.bytes);
        // A log lying beside the database must move aside with it; left in place, it would sit
        // next to the fresh store under the name of that store's own log.
        WriteFile(fs::path(m_db.string() + "-wal"), "stale log");

        const LogCapture log;
        EXPECT_TRUE(Prefs::Open(m_db));
        EXPECT_TRUE(log.HasError("moved it aside")) << log.Text();
        EXPECT_FALSE(Prefs::HasKey("key1"));
        // The default comes back even though the text file case contains "CurrentLevel=17":
        // nothing is salvaged from the damaged bytes.
        EXPECT_EQ(Prefs::GetInt("CurrentLevel", 3), 3);

        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.bytes) << "the damaged file must be kept as it was";
        EXPECT_EQ(ReadFile(aside[0].string() + "-wal"), "stale log");

        // The fresh store is a working one.
        Prefs::SetInt("CurrentLevel", 8);
        Prefs::Close();
        EXPECT_TRUE(Prefs::Open(m_db));
        EXPECT_EQ(Prefs::GetInt("CurrentLevel", 3), 8);
        Prefs::Close();
    }
}

TEST_F(PrefsFile, PathThatCannotBeOpenedIsLeftAloneAndTheStoreKeepsWorkingInMemory)
{
    // This is not a damaged database, so unlike the cases above nothing may be moved aside: the
    // folder stays and Open reports failure.
    fs::create_directories(m_db);  // a folder where the file should be

    const LogCapture log;
    EXPECT_FALSE(Prefs::Open(m_db));
    EXPECT_TRUE(log.HasError("kept in memory")) << log.Text();
    EXPECT_EQ(Prefs::CurrentStorage(), Prefs::Storage::Memory);
    EXPECT_FALSE(Prefs::Problem().empty());
    EXPECT_TRUE(fs::is_directory(m_db));
    EXPECT_TRUE(AsideFiles().empty());
    // With storage in memory there is no path to report, and the reason is given by Problem()
    // until Close clears it.
    EXPECT_TRUE(Prefs::File().empty());

    Prefs::SetInt("CurrentLevel", 4);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
    Prefs::Close();
    EXPECT_TRUE(Prefs::Problem().empty());
}

TEST_F(PrefsFile, StoreHeldByAnotherCopyOfTheGameIsReadButNeverWritten)
{
    // The other copy has written, not yet checkpointed, and keeps the file locked while this one starts.
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(m_db);
        Prefs::SetInt("CurrentLevel", 7);
        Prefs::SetString("Gold", "120");
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    // Waits for the child's byte; without it the parent could open the file first and become the
    // writer itself.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    {
        const LogCapture log;
        // Open returns false because nothing can be saved, yet the values are readable. That makes
        // ReadOnly different from Memory, which starts without saved values.
        EXPECT_FALSE(Prefs::Open(m_db));
        EXPECT_EQ(Prefs::CurrentStorage(), Prefs::Storage::ReadOnly) << log.Text();
        EXPECT_TRUE(log.HasError("cannot be written")) << log.Text();
        EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 7) << "saved progress is still shown";
        EXPECT_EQ(Prefs::GetString("Gold"), "120");
        Prefs::SetInt("CurrentLevel", 8);
        // The change can be read back within this session only; after the reopening further down
        // the value is 7 again.
        EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 8);
        Prefs::Close();
    }
    (void)!write(done[1], &byte, 1);
    int status = 0;
    // Once the child has ended its lock is gone, so the next Open can get the file for writing.
    // The child left without Close, so its values also have to be recovered from what it had
    // committed.
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(Prefs::Open(m_db));
    EXPECT_EQ(Prefs::CurrentStorage(), Prefs::Storage::File);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 7) << "the copy that could not write did not";
    EXPECT_TRUE(AsideFiles().empty());
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("gecko-prefs-copy-", 0), std::string::npos)
            << "the private copy is removed";
    }
}

TEST_F(PrefsFile, ReadOnlyStoreShowsItsValuesAndKeepsChangesInMemory)
{
    ASSERT_TRUE(Prefs::Open(m_db));
    Prefs::SetInt("CurrentLevel", 5);
    Prefs::Close();
    fs::permissions(m_db, fs::perms::owner_read);
    // Without write permission on the folder, no log can be created beside the database and no
    // file can be moved aside.
    fs::permissions(m_db.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Root would pass the permission checks and open the store for writing, so the override is
        // given up for this block.
        const WithoutPermissionOverride asUser;
        ASSERT_TRUE(asUser.ok()) << "the permission override cannot be given up";
        EXPECT_FALSE(Prefs::Open(m_db));
        EXPECT_EQ(Prefs::CurrentStorage(), Prefs::Storage::ReadOnly);
        EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 5);
        Prefs::SetInt("CurrentLevel", 6);
        Prefs::Close();
    }
    // Write access returns before the last Open, which must succeed as a normal store, and it also
    // lets the temporary folder be removed afterwards.
    fs::permissions(m_db.parent_path(), fs::perms::owner_all);
    fs::permissions(m_db, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(Prefs::Open(m_db));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 5);
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(PrefsFile, WriteThatFindsTheDiskFullIsLoggedAndTheGameGoesOn)
{
    ASSERT_TRUE(Prefs::Open(m_db));
    Prefs::SetInt("CurrentLevel", 2);
    // Changes are appended to the "-wal" file first, so its size is the one that decides whether a
    // commit fits.
    const auto logSize = fs::file_size(m_db.string() + "-wal");

    // A file size limit at the log's current size: the next commit cannot grow it.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit sends SIGXFSZ, which ends the process by default. Ignored, the write
    // fails with an error instead, which is what the store has to handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privilege.
    full.rlim_cur = logSize;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        const LogCapture log;
        // At 8192 bytes the value cannot fit into the log without making it longer, so this commit
        // must fail.
        Prefs::SetString("LastSignedTime", std::string(8192, 'x'));
        Prefs::SetInt("CurrentLevel", 3);
        // The limit applies to the whole process, so it is lifted before the checks, whose own
        // output may go to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(log.HasError("writing \"LastSignedTime\"")) << log.Text();
        EXPECT_FALSE(Prefs::HasKey("LastSignedTime"));
    }

    // The store must recover from the failed write without being reopened: this value has to be in
    // the file after Close.
    Prefs::SetInt("CurrentLevel", 4);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(m_db));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 4);
}

TEST_F(PrefsFile, SaveMovesEverythingIntoTheDatabaseFileItself)
{
    ASSERT_TRUE(Prefs::Open(m_db));
    Prefs::SetInt("CurrentLevel", 12);
    Prefs::SetString("LastSignedTime", "2025-01-01");
    Prefs::Save();

    // Only the main file, without its log: what a checkpoint must already have written.
    const fs::path copy = *m_dir / "copy.db";
    // Copied before Close, since closing also moves the log into the main file and would hide a
    // Save that did nothing.
    fs::copy_file(m_db, copy);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(copy));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 12);
    EXPECT_EQ(Prefs::GetString("LastSignedTime"), "2025-01-01");
}

TEST_F(PrefsFile, KeysAndValuesAreDataNeverSql)
{
    // Each key would break or change a statement put together as text, through quotes, a
    // placeholder or a comment sign. The last one has a length of 10, counting its zero byte.
    const std::vector<std::string> keys{
        "plain",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE prefs; --",
        "' OR '1'='1",
        "?1",
        "%s%n",
        "",
        "ключ 键",
        std::string("nul\0inside", 10),
    };
    ASSERT_TRUE(Prefs::Open(m_db));
    for (const std::string& key : keys) {
        Prefs::SetString(key, "value of " + key);
    }
    Prefs::Close();
    // Reopening makes the checks below read from the file and not from anything kept in memory.
    ASSERT_TRUE(Prefs::Open(m_db));
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(Prefs::HasKey(key));
        EXPECT_EQ(Prefs::GetString(key), "value of " + key);
    }
    // A key is compared over its full length; cut at the zero byte, the last key would be found as
    // "nul".
    EXPECT_FALSE(Prefs::HasKey("nul"));
    Prefs::DeleteKey("' OR '1'='1");
    // If the quotes took effect as SQL, the condition would be true for each row and the deletion
    // would take "plain" with it.
    EXPECT_FALSE(Prefs::HasKey("' OR '1'='1"));
    EXPECT_TRUE(Prefs::HasKey("plain"));
}

TEST(Prefs, ValuesReadBackAsWritten)
{
    Prefs::DeleteAll();
    // Edge values: 1e-45f becomes the smallest positive float, which is lost if small values are
    // rounded to zero, and -0.0f must keep its sign.
    const std::vector<float> floats{0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::infinity()};
    for (const float f : floats) {
        Prefs::SetFloat("f", f);
        const float back = Prefs::GetFloat("f", 7.0f);
        EXPECT_EQ(back, f);
        // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign is compared separately.
        EXPECT_EQ(std::signbit(back), std::signbit(f));
    }
    Prefs::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    // The default of 7 is a number, so a NaN here must come from the store.
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("f", 7.0f)));

    for (const std::int32_t i : {0, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        Prefs::SetInt("i", i);
        EXPECT_EQ(Prefs::GetInt("i", 7), i);
    }
    for (const std::string& s : {std::string(), std::string("é\n\t"), std::string("a\0b", 3), std::string(100000, 'x')}) {
        Prefs::SetString("s", s);
        EXPECT_EQ(Prefs::GetString("s", "d"), s);
    }
}

// Values are not converted between kinds: the string "5" read as an int gives the default -1, not
// 5. A later write under the same key replaces the kind as well as the value, so the old string
// can no longer be read.
TEST(Prefs, ReadingAKeyAsAnotherKindGivesTheDefault)
{
    Prefs::DeleteAll();
    struct Case {
        const char* name;
        std::function<void()> write;
        int intRead;      // with default -1
        float floatRead;  // with default -1
        std::string stringRead;  // with default "d"
    };
    const std::vector<Case> cases{
        {"int", [] { Prefs::SetInt("k", 5); }, 5, -1.0f, "d"},
        {"float", [] { Prefs::SetFloat("k", 2.5f); }, -1, 2.5f, "d"},
        {"string", [] { Prefs::SetString("k", "5"); }, -1, -1.0f, "5"},
        {"int over a string", [] { Prefs::SetString("k", "x"); Prefs::SetInt("k", 6); }, 6, -1.0f, "d"},
        {"absent", [] { Prefs::DeleteKey("k"); }, -1, -1.0f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        EXPECT_EQ(Prefs::GetInt("k", -1), c.intRead);
        EXPECT_EQ(Prefs::GetFloat("k", -1.0f), c.floatRead);
        EXPECT_EQ(Prefs::GetString("k", "d"), c.stringRead);
    }
}

// The write after the deletion checks that the store itself is still usable, not just empty.
TEST(Prefs, DeleteAllEmptiesTheStore)
{
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "x");
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    Prefs::SetInt("a", 2);
    EXPECT_EQ(Prefs::GetInt("a"), 2);
}

TEST_F(PrefsFile, QueuedItemsSurviveAKillAndLeaveInOrderByRange)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(m_db);
        // These pushes are outside a step, so each is stored by itself and outlives the kill,
        // unlike "lost" below.
        for (int i = 0; i < 5; ++i) {
            Prefs::QueuePush("outbox", "event" + std::to_string(i));
        }
        Prefs::QueuePush("other", "x");
        {
            const Prefs::Transaction step;  // a killed step keeps none of its items
            Prefs::QueuePush("outbox", "lost");
            std::raise(SIGKILL);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const LogCapture log;
    ASSERT_TRUE(Prefs::Open(m_db));
    ASSERT_EQ(Prefs::QueueSize("outbox"), 5u);
    EXPECT_EQ(Prefs::QueueSize("other"), 1u);
    const auto first = Prefs::QueuePeek("outbox", 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].payload, "event0");
    EXPECT_EQ(first[2].payload, "event2");
    // Sequence numbers grow with each push, which is what allows a batch to be removed by its
    // first and last number.
    EXPECT_LT(first[0].seq, first[1].seq);

    // New items arrive while the first three are away; removing those three leaves the rest.
    Prefs::QueuePush("outbox", "event5");
    // The range includes both ends, so event0 to event2 go. The newly pushed event5 has a higher
    // number and stays, which lets a caller send a batch while new items arrive.
    Prefs::QueueRemove("outbox", first.front().seq, first.back().seq);
    Prefs::DeleteAll();  // values only
    const auto rest = Prefs::QueuePeek("outbox", 10);
    // DeleteAll left the queue alone, so event3, event4 and event5 remain.
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].payload, "event3");
    EXPECT_EQ(rest[2].payload, "event5");
    EXPECT_GT(rest[0].seq, first.back().seq);

    // Items pushed while others wait come after them.
    Prefs::QueueRemove("outbox", rest.front().seq, rest.front().seq);
    Prefs::QueuePush("outbox", "event6");
    const auto next = Prefs::QueuePeek("outbox", 10);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[2].payload, "event6");
    EXPECT_GT(next[2].seq, rest.back().seq);
    EXPECT_TRUE(Prefs::QueuePeek("outbox", 0).empty());
    EXPECT_FALSE(log.HasError()) << log.Text();
}
