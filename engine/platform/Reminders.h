#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// One local reminder: shown to the player at its time.
struct Reminder {
    int id = 0;
    std::string title;
    std::string body;
    std::int64_t time = 0;  // seconds since 1970-01-01 UTC
    std::optional<int> badge;
    // A phone shows it again after a restart of the device; kept for the record here.
    bool reschedule = false;
};

// The desktop's local reminders: the scheduled ones are kept in one file of the data folder, so they
// outlive the run that made them, and a reminder whose time comes while the program runs is shown as a
// desktop notification (a log line where there is none). Reminders whose time passed while nothing ran
// are dropped when the file is read. Main thread only.
class Reminders {
public:
    static constexpr const char* FILE_NAME = "reminders.json";

    // Takes over the file (a missing one is an empty list; a damaged one is logged, set aside and
    // replaced); an empty path keeps the reminders in memory only. appName heads the notifications.
    static void Init(const std::filesystem::path& file, std::string appName, std::int64_t now);
    static bool IsInitialised();
    // Forgets everything in memory; the file stays.
    static void Shutdown();

    // Keeps the reminder (one with the same id is replaced; id 0 gets the next free id) and writes the
    // file. The id it is kept under; 0 when the facility is not initialised.
    static int Schedule(Reminder reminder);
    static void CancelAll();
    // Forgets the reminders already shown.
    static void DismissAll();
    // Soonest first.
    static const std::vector<Reminder>& Scheduled();
    static const std::vector<Reminder>& Shown();

    // Shows every scheduled reminder whose time has come and takes it off the list.
    static void Deliver(std::int64_t now);

    // The reminders of a file, without taking it over; nothing and a message when it cannot be read.
    static std::optional<std::vector<Reminder>> ReadFile(const std::filesystem::path& file, std::string& error);
    // "130003  2025-03-16 18:30  body" in local time (the title before the body when there is one).
    static std::string Describe(const Reminder& reminder);
};

}  // namespace eng
