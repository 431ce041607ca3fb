/*
 * Keeps a time-sorted list of reminders in memory and mirrors it to a JSON file after each change.
 * Init loads the file through ReadFile and must run first: until then Schedule refuses and Deliver
 * and CancelAll do nothing. Schedule adds an entry, and Deliver moves due ones from the front of
 * the scheduled list to the shown list, which is never written to disk. All methods work on one
 * shared state, and Shutdown resets it without writing.
 */
#include "engine/platform/Reminders.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/platform/DesktopNotifier.h"

namespace eng {

namespace {

// An empty file path means memory only. The scheduled list stays sorted by time, soonest first,
// because Deliver looks only at its front.
struct RemindersState {
    bool initialised = false;
    std::filesystem::path file;
    std::string appName;
    std::vector<Reminder> scheduled;
    std::vector<Reminder> shown;
};

RemindersState& SharedReminders()
{
    static RemindersState state;
    return state;
}

nlohmann::json ToJson(const Reminder& r)
{
    // The badge key is written only when there is a badge, so FromJson can tell no badge from a
    // badge of 0.
    nlohmann::json j{{"id", r.id}, {"title", r.title}, {"body", r.body}, {"time", r.time},
                     {"reschedule", r.reschedule}};
    if (r.badge) {
        j["badge"] = *r.badge;
    }
    return j;
}

// The keys id, body and time are required: at() throws when one is missing, and ReadFile then
// rejects the whole file. Title, reschedule and badge may be absent.
Reminder FromJson(const nlohmann::json& j)
{
    Reminder r;
    r.id = j.at("id").get<int>();
    r.title = j.value("title", std::string());
    r.body = j.at("body").get<std::string>();
    r.time = j.at("time").get<std::int64_t>();
    r.reschedule = j.value("reschedule", false);
    if (j.contains("badge")) {
        r.badge = j.at("badge").get<int>();
    }
    return r;
}

void SortByTime(std::vector<Reminder>& list)
{
    // Stable, so reminders with equal times keep their order; a newly scheduled one, appended
    // before the sort, comes after those already there.
    std::stable_sort(list.begin(), list.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
}

// Written beside the file and renamed over it, so a killed process leaves the old list or the new one.
void WriteFile()
{
    RemindersState& s = SharedReminders();
    if (s.file.empty()) {
        return;
    }
    // Made an array explicitly, so an empty list is written as [] rather than null.
    nlohmann::json list = nlohmann::json::array();
    for (const Reminder& r : s.scheduled) {
        list.push_back(ToJson(r));
    }
    const nlohmann::json doc{{"reminders", list}};
    std::error_code ec;
    std::filesystem::create_directories(s.file.parent_path(), ec);
    const std::filesystem::path temp = s.file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(1) << '\n';
        if (!out) {
            spdlog::error("Reminders: cannot write {}", temp.string());
            // The scheduled list in memory keeps its change; the next successful write carries it
            // to disk.
            return;
        }
    }
    std::filesystem::rename(temp, s.file, ec);
    if (ec) {
        spdlog::error("Reminders: cannot replace {}: {}", s.file.string(), ec.message());
    }
}

}  // namespace

// A missing file gives an empty list, not an error. One bad entry fails the whole read, so a
// caller never gets part of a list.
std::optional<std::vector<Reminder>> Reminders::ReadFile(const std::filesystem::path& file, std::string& error)
{
    std::vector<Reminder> list;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return list;
    }
    std::ifstream in(file);
    try {
        const nlohmann::json doc = nlohmann::json::parse(in);
        for (const nlohmann::json& j : doc.at("reminders")) {
            list.push_back(FromJson(j));
        }
    } catch (const std::exception& e) {
        error = fmt::format("{} is damaged: {}", file.string(), e.what());
        return std::nullopt;
    }
    SortByTime(list);
    return list;
}

void Reminders::Init(const std::filesystem::path& file, std::string appName, std::int64_t now)
{
    RemindersState& s = SharedReminders();
    s = RemindersState{};
    s.initialised = true;
    s.file = file;
    s.appName = std::move(appName);
    if (file.empty()) {
        return;
    }
    std::string error;
    std::optional<std::vector<Reminder>> read = ReadFile(file, error);
    if (!read) {
        spdlog::error("Reminders: {}; it is set aside and the list starts empty", error);
        std::error_code ec;
        std::filesystem::rename(file, file.string() + ".corrupt", ec);
        // Puts an empty list at the original path, ready for the next start.
        WriteFile();
        return;
    }
    std::size_t missed = 0;
    for (Reminder& r : *read) {
        // The same comparison as in Deliver: a reminder due exactly now counts as missed.
        // Survivors are pushed in the order read, so the list stays sorted without another sort.
        if (r.time <= now) {
            ++missed;
        } else {
            s.scheduled.push_back(std::move(r));
        }
    }
    if (missed > 0) {
        spdlog::info("Reminders: {} reminder(s) came due while the game was closed and are dropped", missed);
        WriteFile();
    }
}

bool Reminders::IsInitialised() { return SharedReminders().initialised; }

void Reminders::Shutdown() { SharedReminders() = RemindersState{}; }

int Reminders::Schedule(Reminder reminder)
{
    RemindersState& s = SharedReminders();
    if (!s.initialised) {
        spdlog::error("Reminders: reminder {} scheduled before the facility started; dropped", reminder.id);
        return 0;
    }
    if (reminder.id == 0) {
        // Only scheduled reminders count, so with ids 3 and 7 waiting the new one gets 8, and with
        // none it gets 1. The id of a reminder already shown can come back.
        int top = 0;
        for (const Reminder& r : s.scheduled) {
            top = std::max(top, r.id);
        }
        reminder.id = top + 1;
    }
    // Replacing is removal followed by insertion, so a new time puts the reminder in its new
    // place. A time already past is accepted and goes out at the next Deliver.
    std::erase_if(s.scheduled, [&](const Reminder& r) { return r.id == reminder.id; });
    const int id = reminder.id;
    s.scheduled.push_back(std::move(reminder));
    SortByTime(s.scheduled);
    WriteFile();
    return id;
}

void Reminders::CancelAll()
{
    RemindersState& s = SharedReminders();
    if (!s.initialised) {
        return;
    }
    s.scheduled.clear();
    WriteFile();
}

// No write is needed, as the file holds only scheduled reminders.
void Reminders::DismissAll() { SharedReminders().shown.clear(); }

const std::vector<Reminder>& Reminders::Scheduled() { return SharedReminders().scheduled; }

const std::vector<Reminder>& Reminders::Shown() { return SharedReminders().shown; }

void Reminders::Deliver(std::int64_t now)
{
    RemindersState& s = SharedReminders();
    // The front is the soonest, so when it is not due nothing is, and the file is left alone.
    if (!s.initialised || s.scheduled.empty() || s.scheduled.front().time > now) {
        return;
    }
    while (!s.scheduled.empty() && s.scheduled.front().time <= now) {
        Reminder r = std::move(s.scheduled.front());
        s.scheduled.erase(s.scheduled.begin());
        // A reference into r or the state, not a copy, so r may be moved into the shown list only
        // after its last use.
        const std::string& title = r.title.empty() ? s.appName : r.title;
        if (DesktopNotifier::Show(s.appName, title, r.body)) {
            spdlog::info("Reminder {} shown: {}", r.id, r.body);
        } else {
            spdlog::info("Reminder {} is due (no desktop notifications here): {}", r.id, r.body);
        }
        s.shown.push_back(std::move(r));
    }
    // One write for the whole batch. If the process dies before it, the file still lists these
    // reminders, but the next Init drops them as past due.
    WriteFile();
}

std::string Reminders::Describe(const Reminder& r)
{
    const std::time_t t = static_cast<std::time_t>(r.time);
    std::tm local{};
    // Stays "?" when the time cannot be converted to local time.
    char when[32] = "?";
    if (localtime_r(&t, &local)) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    }
    return r.title.empty() ? fmt::format("{}  {}  {}", r.id, when, r.body)
                           : fmt::format("{}  {}  {}: {}", r.id, when, r.title, r.body);
}

}  // namespace eng
