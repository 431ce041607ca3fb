#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <variant>
#include <vector>

namespace eng {

// The persistent key/value preferences: a flat namespace of string keys, each holding one
// 32-bit integer, 32-bit float or string. Reading an absent key, or a key written with another
// kind, gives the caller's default.
//
// Backed by SQLite in WAL mode: every Set is its own committed transaction, so a process killed
// right after it loses nothing; Save() checkpoints the log into the database file. Until Open is
// called (tools, unit tests) the store lives in memory. Failures are logged and never thrown: the
// game goes on without the value. Any thread may use it: calls are serialised, and a Transaction keeps the
// store to its own thread until it ends (others wait).
class Prefs {
public:
    // Where the values live.
    enum class Storage {
        File,      // the open file: every commit is on disk
        ReadOnly,  // the file's values were read, but it cannot be written: changes last this run only
        Memory,    // nothing was read: no Open yet (tools, tests), or the file could not be read at all
    };

    // Opens (or creates) the store file. A file that is not a readable store is moved aside to
    // "<name>.corrupt-<YYYYmmdd-HHMMSS>" with a logged error and a fresh store starts from defaults.
    // What was written in memory before is not carried over.
    // The file stays locked to this process until Close. Returns false when the file cannot be written
    // (locked by another process, read-only, unwritable folder): its values are then read when it can
    // still be read (Storage::ReadOnly), and the store lives in memory.
    static bool Open(const std::filesystem::path& dbFile);
    static Storage CurrentStorage();
    // Why the last Open gave no writable file; empty when it did.
    static const std::string& Problem();
    // Closes the file (checkpointing it) and returns to an empty in-memory store.
    static void Close();
    // The open store file, empty while the store lives in memory.
    static const std::filesystem::path& File();

    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Forces everything written so far into the database file itself.
    static void Save();
    // How many times Save has been asked for since the process started.
    static std::uint64_t SaveCount();

    // Groups the writes of one game step into one commit, so a killed process keeps all of them
    // or none. Scopes nest: inner ones join the outermost, which commits when it ends.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };
    // True while a Transaction scope is open on the calling thread.
    static bool InTransaction();

    // Commits that changed the store since the process started: each write or deletion outside a
    // Transaction, and each outermost Transaction that wrote something.
    static std::uint64_t CommitCount();
    // Called right after each such commit with the count so far (crash tests stop the process there).
    using CommitHook = std::function<void(std::uint64_t commits)>;
    static void SetCommitHook(CommitHook hook);

    // Durable first-in first-out queues of text items, kept beside the values in the same file and the
    // same commits (a Transaction scope covers both). DeleteAll leaves them alone.
    struct QueuedItem {
        std::int64_t seq = 0;  // rises with every push while older items wait
        std::string payload;
    };
    static void QueuePush(std::string_view queue, std::string_view payload);
    // The oldest items, at most max of them.
    static std::vector<QueuedItem> QueuePeek(std::string_view queue, std::size_t max);
    // The newest items, at most max of them, oldest first.
    static std::vector<QueuedItem> QueuePeekNewest(std::string_view queue, std::size_t max);
    // Removes the items whose seq lies in [firstSeq, lastSeq].
    static void QueueRemove(std::string_view queue, std::int64_t firstSeq, std::int64_t lastSeq);
    static std::size_t QueueSize(std::string_view queue);

    // One stored value, as listing the whole store gives it.
    struct Entry {
        std::string key;
        std::variant<std::int32_t, float, std::string> value;
        bool operator==(const Entry&) const = default;
    };
    // Every stored value, by key in byte order. A row of a kind this build does not know is logged and left out.
    static std::vector<Entry> Entries();
    // The names of the queues that hold items, in byte order.
    static std::vector<std::string> QueueNames();
};

}  // namespace eng
