/*
 * Swaps the contents of the Prefs store for a given list of entries, carrying the queues over on a
 * file store. Prefs has one open store at a time, so the file path is a strict sequence: read the
 * old store, close it, build and check a staged file under the same calls, close that, then rename
 * it into place and reopen. Anything needed from the old store must be read before the first
 * Close. An in-memory store is simply rewritten in place.
 */
#include "engine/store/PrefsArchive.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace eng {
namespace fs = std::filesystem;

namespace {

fs::path PrefsArchiveWithSuffix(const fs::path& file, std::string_view suffix)
{
    // Appends to the file name itself, where operator/ would start a new path component:
    // "prefs.db" with "-wal" gives "prefs.db-wal".
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// A database file and the logs SQLite may keep beside it.
void RemoveStoreFiles(const fs::path& file)
{
    std::error_code ec;
    // The empty suffix is the database file itself. Errors go into ec and are ignored, so files
    // that do not exist are no problem.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::remove(PrefsArchiveWithSuffix(file, suffix), ec);
    }
}

// The queues belong to the device (an outbox of reports, say), not to the saved game: they go along unchanged.
struct Queue {
    std::string name;
    std::vector<std::string> payloads;
};

// Copies each queue oldest first, so pushing the payloads back in this order keeps it first-in
// first-out. The seq numbers are not kept: QueuePush takes none.
std::vector<Queue> ReadQueues()
{
    std::vector<Queue> queues;
    for (std::string& name : Prefs::QueueNames()) {
        Queue queue{std::move(name), {}};
        for (Prefs::QueuedItem& item : Prefs::QueuePeek(queue.name, Prefs::QueueSize(queue.name))) {
            queue.payloads.push_back(std::move(item.payload));
        }
        queues.push_back(std::move(queue));
    }
    return queues;
}

// Compares item counts only, not the payloads.
bool SameQueues(const std::vector<Queue>& queues)
{
    for (const Queue& queue : queues) {
        if (Prefs::QueueSize(queue.name) != queue.payloads.size()) {
            return false;
        }
    }
    return true;
}

void WriteAll(const std::vector<Prefs::Entry>& entries, const std::vector<Queue>& queues)
{
    // One commit covers the deletion and all the writes, so a killed process leaves either the
    // former values or the full new set.
    const Prefs::Transaction all;
    for (const Queue& queue : queues) {
        for (const std::string& payload : queue.payloads) {
            Prefs::QueuePush(queue.name, payload);
        }
    }
    // Clears the values but not the queues, which is why the pushes above survive it, and why the
    // in-memory path can pass no queues and still keep the ones it has.
    Prefs::DeleteAll();
    for (const Prefs::Entry& entry : entries) {
        if (const auto* i = std::get_if<std::int32_t>(&entry.value)) {
            Prefs::SetInt(entry.key, *i);
        } else if (const auto* f = std::get_if<float>(&entry.value)) {
            Prefs::SetFloat(entry.key, *f);
        } else {
            Prefs::SetString(entry.key, std::get<std::string>(entry.value));
        }
    }
}

// Floats compare by their bits so that a NaN written reads back as the same NaN.
bool SameEntries(const std::vector<Prefs::Entry>& a, std::vector<Prefs::Entry> b)
{
    // A repeated key shows up here: writing "a" twice leaves one stored entry against two given,
    // and the sizes differ.
    if (a.size() != b.size()) {
        return false;
    }
    // b comes from Prefs::Entries() and is already in byte order by key. Sorting a copy of a the
    // same way lets the two be compared index by index.
    std::vector<Prefs::Entry> sorted = a;
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.key < y.key; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto* fa = std::get_if<float>(&sorted[i].value);
        const auto* fb = std::get_if<float>(&b[i].value);
        // The variant's own == would call a NaN unequal to itself and fail a good write, so two
        // floats get their own test.
        const bool same = fa && fb ? sorted[i].key == b[i].key && (*fa == *fb || (*fa != *fa && *fb != *fb))
                                   : sorted[i] == b[i];
        if (!same) {
            return false;
        }
    }
    return true;
}

// The rename itself reaches the disk only once its folder is flushed.
void SyncFolder(const fs::path& folder)
{
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path BackupName(const fs::path& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string stem = fmt::format(".backup-{:%Y%m%d-%H%M%S}", local);
    fs::path target = PrefsArchiveWithSuffix(file, stem);
    std::error_code ec;
    // A second backup within the same second gets "-2" after the stamp, the next "-3", so an
    // earlier backup is not overwritten.
    for (int n = 2; fs::exists(target, ec); ++n) {
        target = PrefsArchiveWithSuffix(file, fmt::format("{}-{}", stem, n));
    }
    return target;
}

}  // namespace

PrefsArchive::Result PrefsArchive::ReplaceAll(const std::vector<Prefs::Entry>& entries)
{
    Result result;
    if (Prefs::InTransaction()) {
        result.error = "the store is in the middle of a step";
        return result;
    }
    // Taken by value because File() returns a reference to a path that goes empty once the store
    // is closed.
    const fs::path file = Prefs::File();
    if (file.empty()) {
        WriteAll(entries, {});
        result.ok = SameEntries(entries, Prefs::Entries());
        if (!result.ok) {
            result.error = "the values could not all be written";
        }
        return result;
    }

    const fs::path staged = PrefsArchiveWithSuffix(file, ".import");
    // Way out for failures after Close: drops the staged files and reopens the old file, which
    // still stands under its own name until the rename.
    auto giveUp = [&](std::string why) {
        RemoveStoreFiles(staged);
        Prefs::Open(file);
        result.error = std::move(why);
        spdlog::error("Preferences: replacing {} failed ({}); the store is unchanged", file.string(), result.error);
        return result;
    };

    // Only values count here. A store holding nothing but queued items gets no backup, as its
    // queues move to the new file.
    const bool hadValues = !Prefs::Entries().empty();
    const std::vector<Queue> queues = ReadQueues();
    Prefs::Save();
    Prefs::Close();
    std::error_code ec;
    // A clean close folds the log into the file and deletes it; a log still there holds writes.
    if (fs::exists(PrefsArchiveWithSuffix(file, "-wal"), ec)) {
        return giveUp("the store did not close cleanly");
    }
    // A staged file left by a run that was killed would bring its old queue items along, since
    // WriteAll does not clear queues.
    RemoveStoreFiles(staged);
    if (!Prefs::Open(staged)) {
        return giveUp("a new store could not be made beside " + file.string());
    }
    WriteAll(entries, queues);
    // Read back while the staged store is still open; after Close these calls would see the empty
    // in-memory store.
    const bool written = SameEntries(entries, Prefs::Entries()) && SameQueues(queues);
    Prefs::Close();
    if (!written) {
        return giveUp("the values could not all be written");
    }
    // Only the main file is renamed, so commits still sitting in a log would be left behind.
    if (fs::exists(PrefsArchiveWithSuffix(staged, "-wal"), ec)) {
        return giveUp("the new store did not close cleanly");
    }

    // The old store is closed and its file holds everything: a copy of it is the backup.
    if (hadValues && fs::exists(file, ec)) {
        result.backup = BackupName(file);
        // A copy rather than a move, so the old store stays in place for giveUp to reopen if a
        // later step fails.
        fs::copy_file(file, result.backup, ec);
        if (ec) {
            result.backup.clear();
            return giveUp("the old store could not be kept as a backup: " + ec.message());
        }
    }
    fs::remove(PrefsArchiveWithSuffix(file, "-shm"), ec);
    // Both names are in one folder, so the rename replaces the old file in one step and the name
    // always leads to a whole store.
    fs::rename(staged, file, ec);
    if (ec) {
        return giveUp("the new store could not take the old one's place: " + ec.message());
    }
    SyncFolder(file.parent_path());
    RemoveStoreFiles(staged);
    if (!Prefs::Open(file)) {
        result.error = "the new store could not be opened";
        return result;
    }
    result.ok = true;
    spdlog::info("Preferences: the store was replaced with {} values{}", entries.size(),
                 result.backup.empty() ? std::string() : "; the old one is kept as " + result.backup.string());
    return result;
}

}  // namespace eng
