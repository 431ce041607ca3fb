/*
 * Keeps typed key/value preferences and named queues in one SQLite database, falling back to
 * memory when the file cannot be used. Open picks among three outcomes: the file itself, an
 * in-memory copy of a file that can only be read, or an empty in-memory store. Calls that touch
 * the store lock StoreMutex, get the connection from Current and run a prepared statement on it.
 * Changes outside a transaction commit at once, those inside a Transaction when the outermost one
 * ends; both paths meet in Committed, which counts the commit and calls the hook. Save only moves
 * the log into the main file.
 */
#include "engine/store/Prefs.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include <stdlib.h>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

namespace eng {
namespace fs = std::filesystem;

namespace {

// sqlite3_close_v2 puts off the real close until the last statement of the connection is
// finalized, so a statement that outlives this call does not make it fail.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Written to the kind column: the numbers are on disk and never change.
enum class PrefsKind : int { Int = 0, Float = 1, String = 2 };

// A locked store gives up after this long rather than stalling the frame.
constexpr int BUSY_TIMEOUT_MS = 100;

// The value column has no declared type, so SQLite stores what was bound without converting it;
// the kind column says how to read it back.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
// Made only once the values table has proved to be ours, so a foreign database is left as it was. One
// table in rowid order, nothing else to keep up: a push writes a single page.
constexpr const char* QUEUE_SCHEMA =
    "CREATE TABLE IF NOT EXISTS queue (seq INTEGER PRIMARY KEY, name TEXT NOT NULL, payload TEXT NOT NULL)";

struct OpenFailure {
    bool unusable = false;  // the file is not a store we can read: set it aside
    std::string reason;
};

bool IsUnusable(int rc)
{
    // The low byte is the primary code and the higher bits give detail: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, SQLITE_IOERR. Without the mask, detailed corruption codes would not
    // match below.
    const int primary = rc & 0xff;
    // SQLITE_ERROR here means a database of another shape; the rest are I/O or locking troubles,
    // which must never cost the player the file.
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_ERROR;
}

OpenFailure FailureOf(int rc, sqlite3* db)
{
    // The message is copied into the string here, because SQLite's own text goes away with the
    // connection that the failing caller is about to close.
    return OpenFailure{IsUnusable(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Resets a cached statement however the call that used it ends.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    // A reset ends the statement's hold on the database but keeps its bindings, so each use binds
    // all of its parameters again before stepping.
    ~StmtUse() { sqlite3_reset(m_stmt); }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

private:
    // Borrowed: the Connection or a local StmtPtr owns it and must outlive this object.
    sqlite3_stmt* m_stmt;
};

int BindText(sqlite3_stmt* stmt, int index, std::string_view text)
{
    // The statement is reset before the text goes away, so SQLite need not copy it.
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// One open database with its prepared statements.
struct Connection {
    // Declared first and so destroyed last: the statements below are finalized before their
    // connection closes.
    DbPtr db;
    StmtPtr get;
    StmtPtr set;
    StmtPtr has;
    StmtPtr remove;
    StmtPtr removeAll;
    StmtPtr queuePush;
    StmtPtr queuePeek;
    StmtPtr queueRemove;
    StmtPtr queueSize;
    // False for in-memory stores, the one filled from a read-only file included. Save has nothing
    // to flush there.
    bool onFile = false;
};

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int PrefsPrepare(sqlite3* db, const char* sql, StmtPtr& out)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Also finalizes a statement that out held before, which lets PrepareStatements run twice on
    // one Connection. After a failure raw is null and out ends up empty.
    out.reset(raw);
    return rc;
}

// Runs a one-row text query ("PRAGMA journal_mode=WAL"); rc and the first column of the first row.
std::pair<int, std::string> QueryText(sqlite3* db, const char* sql)
{
    StmtPtr stmt;
    int rc = PrefsPrepare(db, sql, stmt);
    if (rc != SQLITE_OK) {
        return {rc, {}};
    }
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        // Copied into the string before stmt is finalized, which would free the text.
        return {SQLITE_OK, text ? text : ""};
    }
    // A query that ends without a row is a success with empty text.
    return {rc == SQLITE_DONE ? SQLITE_OK : rc, {}};
}

int PrepareStatements(Connection& c);

std::optional<Connection> Connect(const char* name, bool onFile, OpenFailure& failure)
{
    Connection c;
    c.onFile = onFile;
    sqlite3* raw = nullptr;
    // NOMUTEX leaves out SQLite's own locking of the connection, so its users have to hold
    // StoreMutex.
    int rc = sqlite3_open_v2(name, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // Taken over before rc is looked at: a failed open usually still gives a handle, which holds
    // the error message and has to be closed.
    c.db.reset(raw);
    if (rc != SQLITE_OK) {
        failure = FailureOf(rc, c.db.get());
        return std::nullopt;
    }
    sqlite3* db = c.db.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);

    // The order counts: with exclusive locking set before the log is first used, SQLite keeps the
    // log's index in its own memory instead of a shared -shm file.
    if (onFile) {
        // The game is the file's only user: holding the lock for the whole session halves the cost
        // of every access, and a second copy of the game cannot write over this one.
        if (rc = Exec(db, "PRAGMA locking_mode=EXCLUSIVE"); rc != SQLITE_OK) {
            failure = FailureOf(rc, db);
            return std::nullopt;
        }
        // WAL with synchronous=NORMAL: a commit is in the log before Set returns, so only a power
        // cut (not a killed process) can cost the last writes before a checkpoint.
        const auto [journalRc, mode] = QueryText(db, "PRAGMA journal_mode=WAL");
        if (journalRc != SQLITE_OK) {
            failure = FailureOf(journalRc, db);
            return std::nullopt;
        }
        // Only a warning, since the store also works with another journal, for instance where the
        // file system does not support WAL.
        if (mode != "wal") {
            spdlog::warn("Preferences store {} runs in journal mode {}", name, mode);
        }
        if (rc = Exec(db, "PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) {
            failure = FailureOf(rc, db);
            return std::nullopt;
        }
        const auto [checkRc, verdict] = QueryText(db, "PRAGMA quick_check");
        if (checkRc != SQLITE_OK) {
            failure = FailureOf(checkRc, db);
            return std::nullopt;
        }
        if (verdict != "ok") {
            // The check ran without error but found damage, so no result code says so; the file is
            // marked unusable by hand, with the first finding as the reason.
            failure = OpenFailure{true, verdict};
            return std::nullopt;
        }
        // Opened, but only for reading (a read-only file): every write would fail.
        if (sqlite3_db_readonly(db, "main") == 1) {
            failure = OpenFailure{false, "the file is read-only"};
            return std::nullopt;
        }
    }
    if (rc = PrepareStatements(c); rc != SQLITE_OK) {
        failure = FailureOf(rc, db);
        return std::nullopt;
    }
    return c;
}

// Makes the tables and prepares the statements, stopping at the first failure and returning its
// code. Preparing also tests the shape: a foreign table named prefs survives IF NOT EXISTS, but a
// SELECT naming a column it lacks fails with SQLITE_ERROR, which IsUnusable treats as not ours.
// ReadableCopy calls this again after replacing the database contents.
int PrepareStatements(Connection& c)
{
    sqlite3* db = c.db.get();
    const std::pair<const char*, StmtPtr*> statements[] = {
        {"SELECT kind, value FROM prefs WHERE key = ?1", &c.get},
        {"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", &c.set},
        {"SELECT 1 FROM prefs WHERE key = ?1", &c.has},
        {"DELETE FROM prefs WHERE key = ?1", &c.remove},
        {"DELETE FROM prefs", &c.removeAll},
    };
    const std::pair<const char*, StmtPtr*> queueStatements[] = {
        {"INSERT INTO queue (name, payload) VALUES (?1, ?2)", &c.queuePush},
        {"SELECT seq, payload FROM queue WHERE name = ?1 ORDER BY seq LIMIT ?2", &c.queuePeek},
        {"DELETE FROM queue WHERE name = ?1 AND seq BETWEEN ?2 AND ?3", &c.queueRemove},
        {"SELECT COUNT(*) FROM queue WHERE name = ?1", &c.queueSize},
    };
    int rc = Exec(db, SCHEMA);
    for (const auto& [sql, stmt] : statements) {
        if (rc == SQLITE_OK) {
            rc = PrefsPrepare(db, sql, *stmt);
        }
    }
    if (rc == SQLITE_OK) {
        rc = Exec(db, QUEUE_SCHEMA);
    }
    for (const auto& [sql, stmt] : queueStatements) {
        if (rc == SQLITE_OK) {
            rc = PrefsPrepare(db, sql, *stmt);
        }
    }
    return rc;
}

fs::path PrefsWithSuffix(const fs::path& file, std::string_view suffix)
{
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// SQLite deletes a database's log when the connection that found the database unreadable closes;
// a second name keeps the log until the file has proved readable.
class LogKeeper {
public:
    explicit LogKeeper(const fs::path& file) : m_log(PrefsWithSuffix(file, "-wal")), m_kept(PrefsWithSuffix(file, "-wal.keep"))
    {
        // A kept name left by a killed run goes first, since a hard link cannot be made over an
        // existing file.
        std::error_code ec;
        fs::remove(m_kept, ec);
        if (fs::exists(m_log, ec)) {
            // A link is a second name for the same data, so nothing is copied and the data stays
            // when SQLite removes the first name. Where links do not work, a real copy takes its
            // place; if that fails too, m_holding stays false.
            fs::create_hard_link(m_log, m_kept, ec);
            if (ec) {
                fs::copy_file(m_log, m_kept, ec);
            }
            m_holding = !ec;
        }
    }
    ~LogKeeper()
    {
        // Removes only the spare name. After MoveTo used it there is nothing left to remove, which
        // is not an error.
        std::error_code ec;
        fs::remove(m_kept, ec);
    }
    LogKeeper(const LogKeeper&) = delete;
    LogKeeper& operator=(const LogKeeper&) = delete;

    // Gives the log the name `to`; with `to` the original name, puts it back.
    void MoveTo(const fs::path& to)
    {
        std::error_code ec;
        if (m_holding) {
            // When `to` is the original name, a log may still be there; it makes way for the kept
            // one.
            fs::remove(to, ec);
            fs::rename(m_kept, to, ec);
        } else if (fs::exists(m_log, ec)) {
            // No second name could be made, so the log itself moves, provided SQLite has left it
            // there.
            fs::rename(m_log, to, ec);
        }
        m_holding = false;
    }

    const fs::path& Log() const { return m_log; }

private:
    fs::path m_log;
    fs::path m_kept;
    bool m_holding = false;
};

// Renames the unreadable file and its logs out of the way; the file's new name.
std::optional<fs::path> MoveAside(const fs::path& file, LogKeeper& log, std::string& error)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string stem = fmt::format(".corrupt-{:%Y%m%d-%H%M%S}", local);

    fs::path target = PrefsWithSuffix(file, stem);
    std::error_code ec;
    // A second file set aside within the same second gets "-2" at the end, the next one "-3".
    for (int n = 2; fs::exists(target, ec); ++n) {
        target = PrefsWithSuffix(file, fmt::format("{}-{}", stem, n));
    }
    // The database goes first: if it cannot be moved, the log gets its own name back and the two
    // stay together.
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        log.MoveTo(log.Log());
        return std::nullopt;
    }
    // Left in place, an old log would be replayed into the fresh store.
    log.MoveTo(PrefsWithSuffix(target, "-wal"));
    // A rollback journal belongs to the old database as much as the log does. It follows under the
    // matching name, so it is not applied to the fresh store.
    if (const fs::path journal = PrefsWithSuffix(file, "-journal"); fs::exists(journal, ec)) {
        fs::rename(journal, PrefsWithSuffix(target, "-journal"), ec);
    }
    fs::remove(log.Log(), ec);
    fs::remove(PrefsWithSuffix(file, "-shm"), ec);
    return target;
}

struct PrefsState {
    // Empty until Open succeeds or Current makes an in-memory store.
    std::optional<Connection> conn;
    fs::path file;
    Prefs::Storage storage = Prefs::Storage::Memory;
    std::string problem;
    // Keeps Current from trying, and logging the failure, again on later calls.
    bool memoryFailed = false;
    bool transactionOpen = false;  // BEGIN succeeded on the current connection
    // The connection's running total of changed rows at BEGIN; a different total at the end means
    // the transaction changed something.
    sqlite3_int64 changesAtBegin = 0;
    // Runs on through Open and Close, which leave it alone.
    std::uint64_t commits = 0;
    Prefs::CommitHook commitHook;
};

PrefsState& TheState()
{
    static PrefsState state;
    return state;
}

// The connection and the state above are shared by every thread that uses the store. A Transaction holds
// the lock for its whole scope, so another thread's writes wait for the step instead of joining it.
std::recursive_mutex& StoreMutex()
{
    // Recursive, because the thread holding a Transaction locks again in each Set or Get it makes
    // inside.
    static std::recursive_mutex mutex;
    return mutex;
}
using StoreLock = std::lock_guard<std::recursive_mutex>;

// Only the thread holding a Transaction counts as inside one.
thread_local int t_transactionDepth = 0;

std::optional<Connection> ConnectMemory()
{
    OpenFailure failure;
    auto c = Connect(":memory:", false, failure);
    if (!c) {
        spdlog::error("Preferences: even the in-memory store failed ({})", failure.reason);
    }
    return c;
}

// The connection to use now, made in memory if there is none, or null if even that failed. Call it
// with StoreMutex held; the pointer is good until Open or Close replaces the connection.
Connection* Current()
{
    PrefsState& state = TheState();
    if (!state.conn && !state.memoryFailed) {
        state.conn = ConnectMemory();
        state.memoryFailed = !state.conn;
    }
    return state.conn ? &*state.conn : nullptr;
}

// A statement or transaction that changed something has reached the store.
void Committed()
{
    PrefsState& state = TheState();
    // Raised before the hook runs, so the first commit passes 1. The hook runs on the thread that
    // made the change, with the store still locked.
    ++state.commits;
    if (state.commitHook) {
        state.commitHook(state.commits);
    }
}

// After a statement that may have changed the store: outside a transaction it was its own commit.
void AfterChange(sqlite3* db)
{
    // Deleting a key that does not exist changes 0 rows and is no commit. Writing the same value
    // again replaces the row and does count.
    if (!TheState().transactionOpen && sqlite3_changes(db) > 0) {
        Committed();
    }
}

void PrefsLogFailure(std::string_view what, std::string_view key, sqlite3* db)
{
    // sqlite3_errmsg speaks of the latest call on the connection, so this has to run before
    // another one is made.
    spdlog::error("Preferences: {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db));
}

// Looks the key up and lets readValue convert column 1. Nothing comes back for a missing key, a
// failed read or a value of another kind alike, and the getters turn each of these into the
// caller's default.
template <class T, class ReadValue>
std::optional<T> Read(std::string_view key, PrefsKind kind, ReadValue readValue)
{
    Connection* c = Current();
    if (!c) {
        return std::nullopt;
    }
    sqlite3_stmt* stmt = c->get.get();
    const StmtUse use(stmt);
    BindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        PrefsLogFailure("reading", key, c->db.get());
        return std::nullopt;
    }
    // No conversion between kinds: a key written by SetInt gives GetFloat its default, and the
    // stored value stays as it is.
    if (sqlite3_column_int(stmt, 0) != static_cast<int>(kind)) {
        spdlog::warn("Preferences: \"{}\" holds another kind of value; the default is used", key);
        return std::nullopt;
    }
    // The result is built before `use` resets the statement, after which SQLite's column pointers
    // would no longer hold.
    return readValue(stmt);
}

// Fills parameters 1 and 2 and leaves 3, the value, to bindValue. The whole row is replaced, so
// SetString on a key that held an int changes its kind as well.
template <class BindValue>
void Write(std::string_view key, PrefsKind kind, BindValue bindValue)
{
    Connection* c = Current();
    if (!c) {
        return;
    }
    sqlite3_stmt* stmt = c->set.get();
    const StmtUse use(stmt);
    BindText(stmt, 1, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(kind));
    bindValue(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        PrefsLogFailure("writing", key, c->db.get());
        return;
    }
    AfterChange(c->db.get());
}

// Serves both the lookup and the delete. True means a row came back; a DELETE finishes without
// rows and gives false, so DeleteKey ignores the result and goes by the change count.
bool StepKey(sqlite3_stmt* stmt, std::string_view key, sqlite3* db, std::string_view what)
{
    const StmtUse use(stmt);
    BindText(stmt, 1, key);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        PrefsLogFailure(what, key, db);
    }
    return rc == SQLITE_ROW;
}

}  // namespace

namespace {

// A store that cannot be opened for writing (a read-only file or folder, another copy of the game holding it)
// may still be read: a private copy of the file and its log is opened, so the log is replayed without touching
// the original, and its values are copied into memory, where this run's changes stay.
std::optional<Connection> ReadableCopy(const fs::path& file, std::string& problem)
{
    std::error_code ec;
    // With no file there is nothing to copy. problem stays empty, and Open then adds nothing to
    // its own reason.
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::string pattern = (fs::temp_directory_path(ec) / "gecko-prefs-copy-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself and makes a folder that only this user can
    // enter.
    if (!::mkdtemp(pattern.data())) {
        problem = "no room for a copy to read";
        return std::nullopt;
    }
    const fs::path scratch = pattern;
    const fs::path copy = scratch / "prefs.sqlite";
    std::optional<Connection> memory;
    fs::copy_file(file, copy, ec);
    if (const fs::path log = PrefsWithSuffix(file, "-wal"); !ec && fs::exists(log)) {
        fs::copy_file(log, PrefsWithSuffix(copy, "-wal"), ec);
    }
    // The copies keep a read-only original's mode, and SQLite must write beside them to replay the log.
    for (const fs::path& made : {copy, PrefsWithSuffix(copy, "-wal")}) {
        if (!ec && fs::exists(made)) {
            fs::permissions(made, fs::perms::owner_read | fs::perms::owner_write, ec);
        }
    }
    OpenFailure failure;
    // Opened as a file store, so the copied log is replayed and the content checked just as for
    // the original.
    std::optional<Connection> disk = ec ? std::nullopt : Connect(copy.c_str(), true, failure);
    if (disk) {
        memory = ConnectMemory();
        sqlite3_backup* backup =
            memory ? sqlite3_backup_init(memory->db.get(), "main", disk->db.get(), "main") : nullptr;
        // -1 copies all pages in one step. Without a memory store or a backup, rc is an error, so
        // the test below stops before it touches *memory; finishing a null backup does nothing.
        const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(backup);
        // The statements were made for the empty store the copy has just replaced.
        if (rc != SQLITE_DONE || PrepareStatements(*memory) != SQLITE_OK) {
            problem = "its values could not be copied";
            memory.reset();
        }
    } else {
        problem = ec ? ec.message() : failure.reason;
    }
    // The connection has to be closed before its folder is removed.
    disk.reset();
    fs::remove_all(scratch, ec);
    return memory;
}

}  // namespace

Prefs::Storage Prefs::CurrentStorage()
{
    const StoreLock lock(StoreMutex());
    return TheState().storage;
}

// Refers to the shared text, which Open and Close rewrite: copy it to keep it past them.
const std::string& Prefs::Problem()
{
    const StoreLock lock(StoreMutex());
    return TheState().problem;
}

// True only when the file itself is open for reading and writing. After false the store still
// works: it holds the values copied from the file, or nothing, in which case Current makes an
// empty in-memory store at the first use.
bool Prefs::Open(const fs::path& dbFile)
{
    const StoreLock lock(StoreMutex());
    PrefsState& state = TheState();
    state.transactionOpen = false;
    // The old connection goes before the new one opens. It holds the file's exclusive lock, so
    // reopening the same file would otherwise find it locked.
    state.conn.reset();
    state.file.clear();
    state.storage = Storage::Memory;
    state.problem.clear();

    std::error_code ec;
    if (dbFile.has_parent_path()) {
        // A failure here is not looked at; it shows in Connect, which then cannot create the file.
        fs::create_directories(dbFile.parent_path(), ec);
    }
    OpenFailure failure;
    // Has to exist before Connect, whose failure may take the log away.
    LogKeeper log(dbFile);
    auto conn = Connect(dbFile.c_str(), true, failure);
    // Only a file that is no readable store is moved. A locked or read-only one stays where it is
    // and goes on to ReadableCopy.
    if (!conn && failure.unusable) {
        std::string moveError;
        if (const auto aside = MoveAside(dbFile, log, moveError)) {
            spdlog::error("Preferences store {} is unreadable ({}); moved it aside to {} and started from defaults",
                          dbFile.string(), failure.reason, aside->string());
            // The old name is free now, so this creates an empty store. If it fails as well,
            // failure holds the new reason.
            conn = Connect(dbFile.c_str(), true, failure);
        } else {
            failure.reason += "; moving it aside failed: " + moveError;
        }
    }
    if (!conn) {
        state.problem = failure.reason;
        std::string copyProblem;
        if (auto copy = ReadableCopy(dbFile, copyProblem)) {
            spdlog::error("Preferences store {} cannot be written ({}); its saved values are read, and what changes "
                          "now is kept in memory only",
                          dbFile.string(), failure.reason);
            state.conn = std::move(copy);
            // File() stays empty in this state, because changes made from here on do not reach
            // dbFile.
            state.storage = Storage::ReadOnly;
            return false;
        }
        if (!copyProblem.empty()) {
            state.problem += "; reading a copy failed: " + copyProblem;
        }
        spdlog::error("Preferences store {} could not be opened ({}); preferences are kept in memory only",
                      dbFile.string(), state.problem);
        return false;
    }
    state.conn = std::move(conn);
    state.file = dbFile;
    state.storage = Storage::File;
    return true;
}

void Prefs::Close()
{
    const StoreLock lock(StoreMutex());
    PrefsState& state = TheState();
    // Closing the connection would roll an open transaction back, so its writes are committed
    // first. With the flag cleared, the Transaction still in scope later only releases its lock.
    if (state.transactionOpen && state.conn) {
        Exec(state.conn->db.get(), "COMMIT");
    }
    state.transactionOpen = false;
    state.conn.reset();
    state.file.clear();
    state.storage = Storage::Memory;
    state.problem.clear();
}

const fs::path& Prefs::File()
{
    const StoreLock lock(StoreMutex());
    return TheState().file;
}

void Prefs::SetInt(std::string_view key, std::int32_t value)
{
    const StoreLock lock(StoreMutex());
    // The value is parameter 3 of the INSERT, after key and kind, which Write binds.
    Write(key, PrefsKind::Int, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 3, value); });
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue)
{
    const StoreLock lock(StoreMutex());
    const auto value = Read<std::int32_t>(key, PrefsKind::Int, [](sqlite3_stmt* stmt) {
        return static_cast<std::int32_t>(sqlite3_column_int(stmt, 1));
    });
    return value.value_or(defaultValue);
}

void Prefs::SetFloat(std::string_view key, float value)
{
    const StoreLock lock(StoreMutex());
    // SQLite keeps NaN as NULL; the float kind reads NULL back as NaN.
    Write(key, PrefsKind::Float, [value](sqlite3_stmt* stmt) { sqlite3_bind_double(stmt, 3, value); });
}

float Prefs::GetFloat(std::string_view key, float defaultValue)
{
    const StoreLock lock(StoreMutex());
    const auto value = Read<float>(key, PrefsKind::Float, [](sqlite3_stmt* stmt) {
        // A stored NULL is a saved NaN and is returned as such; only a missing key, another kind
        // or a failed read gives the default.
        if (sqlite3_column_type(stmt, 1) == SQLITE_NULL) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        return static_cast<float>(sqlite3_column_double(stmt, 1));
    });
    return value.value_or(defaultValue);
}

void Prefs::SetString(std::string_view key, std::string_view value)
{
    const StoreLock lock(StoreMutex());
    // The bound text is not copied; Write steps and resets the statement before it returns, while
    // value is still alive.
    Write(key, PrefsKind::String, [value](sqlite3_stmt* stmt) { BindText(stmt, 3, value); });
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue)
{
    const StoreLock lock(StoreMutex());
    auto value = Read<std::string>(key, PrefsKind::String, [](sqlite3_stmt* stmt) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        // The length comes from SQLite, so text with zero bytes inside comes back whole. It is
        // asked for after the text, because fetching the text may convert the value and change its
        // size.
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))) : std::string();
    });
    return value ? std::move(*value) : std::string(defaultValue);
}

// True for a value of any kind, so a getter of another kind may still give its default for this
// key.
bool Prefs::HasKey(std::string_view key)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    return c && StepKey(c->has.get(), key, c->db.get(), "looking up");
}

void Prefs::DeleteKey(std::string_view key)
{
    const StoreLock lock(StoreMutex());
    if (Connection* c = Current()) {
        StepKey(c->remove.get(), key, c->db.get(), "deleting");
        AfterChange(c->db.get());
    }
}

// Empties the values only; queued items are in a table of their own and stay.
void Prefs::DeleteAll()
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    if (!c) {
        return;
    }
    const StmtUse use(c->removeAll.get());
    if (sqlite3_step(c->removeAll.get()) != SQLITE_DONE) {
        spdlog::error("Preferences: deleting every key failed: {}", sqlite3_errmsg(c->db.get()));
        return;
    }
    AfterChange(c->db.get());
}

namespace {
// Counts calls to Save, those that had no file to flush or failed included.
std::uint64_t g_saveCount = 0;
}

std::uint64_t Prefs::SaveCount()
{
    const StoreLock lock(StoreMutex());
    return g_saveCount;
}

void Prefs::Save()
{
    const StoreLock lock(StoreMutex());
    ++g_saveCount;
    Connection* c = Current();
    if (!c || !c->onFile) {
        return;
    }
    // Committed changes are already in the log; this copies them into the main file and cuts the
    // log to zero length. SQLite refuses it while this connection has a write transaction open, so
    // call Save outside a Transaction.
    const int rc = sqlite3_wal_checkpoint_v2(c->db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        spdlog::error("Preferences: flushing {} failed: {}", TheState().file.string(), sqlite3_errmsg(c->db.get()));
    }
}

Prefs::Transaction::Transaction()
{
    StoreMutex().lock();  // held until the scope ends
    PrefsState& state = TheState();
    // Only the outermost level begins and commits. With two nested, the depth goes 0 to 1 with
    // BEGIN and 1 to 2 without, then 2 to 1 without and 1 to 0 with COMMIT. It goes up even when
    // BEGIN fails, to match the destructor.
    if (t_transactionDepth++ > 0) {
        return;
    }
    Connection* c = Current();
    if (!c) {
        return;
    }
    // IMMEDIATE takes the write lock now, so a locked store shows here and not halfway through. On
    // failure transactionOpen stays false and the writes in the scope commit one by one.
    if (Exec(c->db.get(), "BEGIN IMMEDIATE") != SQLITE_OK) {
        spdlog::error("Preferences: starting a transaction failed: {}", sqlite3_errmsg(c->db.get()));
        return;
    }
    state.transactionOpen = true;
    state.changesAtBegin = sqlite3_total_changes64(c->db.get());
}

Prefs::Transaction::~Transaction()
{
    // Created first and so destroyed last: on each way out the lock is released only after the
    // commit and its hook are done.
    struct Release {
        ~Release() { StoreMutex().unlock(); }
    } release;
    PrefsState& state = TheState();
    if (--t_transactionDepth > 0 || !state.transactionOpen) {
        return;
    }
    state.transactionOpen = false;
    Connection* c = Current();
    if (!c) {
        return;
    }
    // A transaction that changed no rows is still committed, but does not count and does not call
    // the hook.
    const bool changed = sqlite3_total_changes64(c->db.get()) != state.changesAtBegin;
    if (Exec(c->db.get(), "COMMIT") != SQLITE_OK) {
        spdlog::error("Preferences: committing a transaction failed: {}", sqlite3_errmsg(c->db.get()));
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
        // scope's changes are given up.
        Exec(c->db.get(), "ROLLBACK");
        return;
    }
    if (changed) {
        Committed();
    }
}

// Needs no lock, since each thread has its own depth. It tells of the scope, not of the database:
// it is true even when BEGIN failed.
bool Prefs::InTransaction() { return t_transactionDepth > 0; }

std::uint64_t Prefs::CommitCount()
{
    const StoreLock lock(StoreMutex());
    return TheState().commits;
}

// Replaces the hook set before; an empty one turns the calls off.
void Prefs::SetCommitHook(CommitHook hook)
{
    const StoreLock lock(StoreMutex());
    TheState().commitHook = std::move(hook);
}

// seq is left for SQLite to give, one above the highest in the table, so its order is the order of
// pushing. All queues share the numbers: pushing to a, b, a gives a 1 and 3. Once the table is
// empty, numbering starts again at 1.
void Prefs::QueuePush(std::string_view queue, std::string_view payload)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    if (!c) {
        return;
    }
    sqlite3_stmt* stmt = c->queuePush.get();
    const StmtUse use(stmt);
    BindText(stmt, 1, queue);
    BindText(stmt, 2, payload);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        PrefsLogFailure("queueing into", queue, c->db.get());
        return;
    }
    AfterChange(c->db.get());
}

namespace {

// Runs either peek statement: both take the queue as parameter 1 and the limit as 2, and return
// seq and payload. After an error the items read so far are still returned.
std::vector<Prefs::QueuedItem> ReadItems(sqlite3_stmt* stmt, std::string_view queue, std::size_t max, sqlite3* db)
{
    std::vector<Prefs::QueuedItem> items;
    const StmtUse use(stmt);
    BindText(stmt, 1, queue);
    // Without the cap, a huge max would turn negative as a signed number, and SQLite takes a
    // negative LIMIT as no limit.
    sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(std::min<std::size_t>(max, 1u << 30)));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        items.push_back({sqlite3_column_int64(stmt, 0),
                         text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)))
                              : std::string()});
    }
    if (rc != SQLITE_DONE) {
        PrefsLogFailure("reading the queue", queue, db);
    }
    return items;
}

}  // namespace

// Oldest items first, left in the queue; the caller removes them with QueueRemove by the seq
// numbers it got.
std::vector<Prefs::QueuedItem> Prefs::QueuePeek(std::string_view queue, std::size_t max)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    if (!c || max == 0) {
        return {};
    }
    return ReadItems(c->queuePeek.get(), queue, max, c->db.get());
}

// The inner query picks the newest items, the outer one puts them back in pushing order: of 1 to 5
// with max 2, it gives 4, then 5.
std::vector<Prefs::QueuedItem> Prefs::QueuePeekNewest(std::string_view queue, std::size_t max)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    StmtPtr stmt;
    if (!c || max == 0 ||
        PrefsPrepare(c->db.get(),
                "SELECT seq, payload FROM (SELECT seq, payload FROM queue WHERE name = ?1 ORDER BY seq DESC LIMIT ?2) "
                "ORDER BY seq",
                stmt) != SQLITE_OK) {
        return {};
    }
    return ReadItems(stmt.get(), queue, max, c->db.get());
}

// Both ends belong to the range, and only the named queue is touched: removing 1 to 3 from a
// leaves an item 2 of b. A firstSeq above lastSeq removes nothing.
void Prefs::QueueRemove(std::string_view queue, std::int64_t firstSeq, std::int64_t lastSeq)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    if (!c) {
        return;
    }
    sqlite3_stmt* stmt = c->queueRemove.get();
    const StmtUse use(stmt);
    BindText(stmt, 1, queue);
    sqlite3_bind_int64(stmt, 2, firstSeq);
    sqlite3_bind_int64(stmt, 3, lastSeq);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        PrefsLogFailure("removing from the queue", queue, c->db.get());
        return;
    }
    AfterChange(c->db.get());
}

std::size_t Prefs::QueueSize(std::string_view queue)
{
    const StoreLock lock(StoreMutex());
    Connection* c = Current();
    if (!c) {
        return 0;
    }
    sqlite3_stmt* stmt = c->queueSize.get();
    const StmtUse use(stmt);
    BindText(stmt, 1, queue);
    // COUNT gives a row even for an unknown queue, so anything else is an error. The 0 returned
    // then looks the same as an empty queue.
    if (sqlite3_step(stmt) != SQLITE_ROW) {
        PrefsLogFailure("counting the queue", queue, c->db.get());
        return 0;
    }
    return static_cast<std::size_t>(sqlite3_column_int64(stmt, 0));
}

// A queue exists only through its items, so one whose last item was removed is no longer listed.
std::vector<std::string> Prefs::QueueNames()
{
    const StoreLock lock(StoreMutex());
    std::vector<std::string> names;
    Connection* c = Current();
    StmtPtr stmt;
    if (!c || PrefsPrepare(c->db.get(), "SELECT DISTINCT name FROM queue ORDER BY name", stmt) != SQLITE_OK) {
        return names;
    }
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        names.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    }
    return names;
}

// Reads the whole store in key order. After an error partway, the entries read so far are returned
// and the failure is logged.
std::vector<Prefs::Entry> Prefs::Entries()
{
    const StoreLock lock(StoreMutex());
    std::vector<Entry> entries;
    Connection* c = Current();
    if (!c) {
        return entries;
    }
    StmtPtr stmt;
    if (PrefsPrepare(c->db.get(), "SELECT key, kind, value FROM prefs ORDER BY key", stmt) != SQLITE_OK) {
        spdlog::error("Preferences: listing the store failed: {}", sqlite3_errmsg(c->db.get()));
        return entries;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        // For a null pointer the length is 0 as well, so the empty literal is not read past its
        // end.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
        // The kind decides how column 2 is read, by the same rules as the getters, NULL as NaN for
        // floats included.
        switch (static_cast<PrefsKind>(sqlite3_column_int(stmt.get(), 1))) {
        case PrefsKind::Int:
            entries.push_back({std::move(key), static_cast<std::int32_t>(sqlite3_column_int(stmt.get(), 2))});
            break;
        case PrefsKind::Float:
            entries.push_back({std::move(key), sqlite3_column_type(stmt.get(), 2) == SQLITE_NULL
                                                   ? std::numeric_limits<float>::quiet_NaN()
                                                   : static_cast<float>(sqlite3_column_double(stmt.get(), 2))});
            break;
        case PrefsKind::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2));
            entries.push_back(
                {std::move(key),
                 std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 2)))});
            break;
        }
        default:
            // key has been moved from only in the other cases, so it can still be named here.
            spdlog::warn("Preferences: \"{}\" holds a value of unknown kind; it is left out", key);
        }
    }
    if (rc != SQLITE_DONE) {
        spdlog::error("Preferences: listing the store failed: {}", sqlite3_errmsg(c->db.get()));
    }
    return entries;
}

}  // namespace eng
