/*
 * Reads JSON files on worker threads ahead of need and hands each document over once. Start queues
 * the files and launches workers, which parse them with the lock released; Take gives out a
 * finished document, waits for one being parsed, or leaves an unbegun one to its caller. Drop
 * abandons the rest and passes the clearing up to a releaser thread. All of it works on one shared
 * state, whose mutex guards the queue and the entries.
 */
#include "engine/res/JsonPrefetch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/res/Resources.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Goes from queued to begun to done, never back. An empty doc means a failed parse only once done
// is set.
struct JsonPrefetchEntry {
    fs::path file;
    bool begun = false;
    bool done = false;
    std::optional<nlohmann::json> doc;
};

struct JsonPrefetchState {
    std::mutex mutex;
    std::condition_variable finished;
    fs::path root;
    std::map<std::string, JsonPrefetchEntry, std::less<>> entries;
    std::deque<std::string> queue;  // largest first
    std::vector<std::thread> threads;
    // Waits for the workers of a dropped prefetch and frees what they read.
    std::thread releaser;

    ~JsonPrefetchState()
    {
        // A std::thread destroyed while still joinable ends the program, so both kinds are joined
        // first.
        Stop();
        JoinReleaser();
    }

    void JoinReleaser()
    {
        if (releaser.joinable()) {
            releaser.join();
        }
    }

    void Stop()
    {
        {
            // Released before the joins: a worker needs this mutex to store its document and to
            // see that the queue is empty.
            const std::lock_guard lock(mutex);
            queue.clear();
        }
        for (std::thread& t : threads) {
            t.join();
        }
        threads.clear();
    }

    void Work()
    {
        std::unique_lock lock(mutex);
        while (!queue.empty()) {
            const std::string path = std::move(queue.front());
            queue.pop_front();
            const auto it = entries.find(path);
            if (it == entries.end()) {
                continue;
            }
            it->second.begun = true;
            // Copied, because the entry may leave the map while the lock is released for parsing.
            const fs::path file = it->second.file;
            lock.unlock();
            std::optional<nlohmann::json> doc = Resources::ParseJsonFile(file);
            lock.lock();
            // Looked up again, since Drop may have emptied the map during the parse; the document
            // is then discarded.
            if (const auto it = entries.find(path); it != entries.end()) {
                it->second.doc = std::move(doc);
                it->second.done = true;
            }
            // Takes of different paths wait on the same condition, so all are woken and each
            // checks its own entry.
            finished.notify_all();
        }
    }
};

JsonPrefetchState& SharedJsonPrefetch()
{
    static JsonPrefetchState state;
    return state;
}

}  // namespace

void JsonPrefetch::Start(const std::vector<std::string>& paths, int threads)
{
    JsonPrefetchState& s = SharedJsonPrefetch();
    // Its workers would still hand documents to these entries.
    s.JoinReleaser();
    if (s.root != Resources::Root()) {
        // Another assets folder: what was read from the last one is no answer any more.
        s.Stop();
        const std::lock_guard lock(s.mutex);
        s.entries.clear();
        s.root = Resources::Root();
    }
    std::vector<std::pair<std::uintmax_t, std::string>> sized;
    {
        const std::lock_guard lock(s.mutex);
        for (const std::string& path : paths) {
            // Already queued, being read or waiting to be taken; this also catches a path given
            // twice in the list.
            if (s.entries.count(path) > 0) {
                continue;
            }
            const auto file = Resources::Resolve(path, ResourceKind::Json);
            if (!file) {
                continue;
            }
            std::error_code ec;
            // An unreadable size comes back as the largest value, so that file sorts to the front
            // instead of failing the call.
            sized.emplace_back(fs::file_size(*file, ec), path);
            s.entries[path].file = *file;
        }
        std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [size, path] : sized) {
            s.queue.push_back(std::move(path));
        }
    }
    // No more workers than new files: 4 threads for 2 files start 2. With none started, the
    // entries stay unbegun and Take sends its callers to read for themselves.
    const int wanted = std::min<int>(threads, static_cast<int>(sized.size()));
    for (int i = 0; i < wanted; ++i) {
        s.threads.emplace_back([&s] { s.Work(); });
    }
}

// The outer optional is empty when there is no prefetched answer and the caller has to read the
// file. When it is set, the inner one is the outcome of the parse, empty if that gave no document.
std::optional<std::optional<nlohmann::json>> JsonPrefetch::Take(std::string_view path)
{
    JsonPrefetchState& s = SharedJsonPrefetch();
    std::unique_lock lock(s.mutex);
    const auto it = s.entries.find(path);
    if (it == s.entries.end() || s.root != Resources::Root()) {
        return std::nullopt;
    }
    if (!it->second.begun) {
        // Read here sooner than waiting for a thread to come to it.
        if (const auto queued = std::find(s.queue.begin(), s.queue.end(), path); queued != s.queue.end()) {
            s.queue.erase(queued);
        }
        s.entries.erase(it);
        return std::nullopt;
    }
    s.finished.wait(lock, [&] { return it->second.done; });
    std::optional<nlohmann::json> doc = std::move(it->second.doc);
    // The document has been moved out, so a second Take of this path finds no entry.
    s.entries.erase(it);
    return doc;
}

void JsonPrefetch::Drop()
{
    JsonPrefetchState& s = SharedJsonPrefetch();
    std::map<std::string, JsonPrefetchEntry, std::less<>> dropped;
    std::vector<std::thread> workers;
    {
        // With the queue empty, each worker stops after the file it is on.
        const std::lock_guard lock(s.mutex);
        s.queue.clear();
        dropped.swap(s.entries);
        workers.swap(s.threads);
    }
    // Assigning to a thread that is still joinable would end the program, so an earlier releaser
    // is finished first. The lock is not held here, as the workers it waits for need it.
    s.JoinReleaser();
    // Off the caller's thread: a document still being read is waited for, and freeing a big tree node by node
    // takes milliseconds.
    s.releaser = std::thread([workers = std::move(workers), dropped = std::move(dropped)]() mutable {
        for (std::thread& t : workers) {
            t.join();
        }
        dropped.clear();
    });
}

}  // namespace eng
