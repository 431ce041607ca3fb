/*
 * Builds each event's JSON text in one reused buffer, then routes it to the frame's batch for the
 * files and, with the outbox on, to the preferences queue. Flush passes the batch to the writer,
 * and Drain also waits for it. Changes of folder, outbox or threading drain first, so events
 * already logged are finished under the old settings. The batch and buffers have no lock here;
 * only the writer works across threads.
 */
#include "Services/Analytics/AnalyticsSink.h"

#include <random>

#include <fmt/format.h>

#include "engine/platform/Platform.h"
#include "engine/store/Prefs.h"

namespace Quorzy {

AnalyticsSink::AnalyticsSink()
{
    // Four draws fill two 64-bit halves, printed with leading zeros, so the prefix is 32 hex
    // digits long.
    std::random_device device;
    const std::uint64_t high = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const std::uint64_t low = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    m_idPrefix = fmt::format("{:016x}{:016x}", high, low);
}

AnalyticsSink::~AnalyticsSink() { Close(); }

void AnalyticsSink::AppendTime()
{
    // UTC with milliseconds, "2026-03-14T09:26:53.589Z"; the date and clock part is made once a second.
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const auto second = static_cast<std::time_t>(ms / 1000);
    // The cached text is reused while the second stays the same; the initial -1 makes the first
    // event build it.
    if (second != m_second) {
        std::tm utc{};
        gmtime_r(&second, &utc);
        m_secondText = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.", utc.tm_year + 1900, utc.tm_mon + 1,
                                   utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        m_second = second;
    }
    const auto milli = static_cast<int>(ms % 1000);
    m_line += m_secondText;
    // Writes three digits with leading zeros: 7 ms becomes "007", from 7 / 100 = 0, 7 / 10 % 10 =
    // 0 and 7 % 10 = 7. The fixed width keeps times sortable as text.
    m_line += static_cast<char>('0' + milli / 100);
    m_line += static_cast<char>('0' + milli / 10 % 10);
    m_line += static_cast<char>('0' + milli % 10);
    m_line += 'Z';
}

// Leaves both the line and its "values" object open. The returned writer appends to m_line itself,
// so EndLine must close this event before another begins.
AnalyticsValues AnalyticsSink::BeginLine(std::string_view service, std::string_view name)
{
    m_line.clear();
    m_line += "{\"id\":\"";
    m_line += m_idPrefix;
    m_line += '-';
    const fmt::format_int number(++m_idCounter);
    m_line.append(number.data(), number.size());
    m_line += "\",\"time\":\"";
    AppendTime();
    m_line += "\",\"service\":";
    AnalyticsValues::AppendString(m_line, service);
    m_line += ",\"name\":";
    AnalyticsValues::AppendString(m_line, name);
    m_line += ",\"values\":{";
    return AnalyticsValues(m_line);
}

std::string_view AnalyticsSink::EndLine(std::string_view service)
{
    m_line += "}}";
    ++m_written;
    // The file text stays in the batch until a Flush outside a game step, even when the row is
    // pushed to the store below.
    if (HasFolder()) {
        m_frame.AddLine(service, m_line);
    }
    if (m_outbox) {
        // Inside a step rows are pushed oldest first: those the writer still holds, then this
        // frame's, then this line. Clearing the batch's rows keeps Flush from queueing them a
        // second time.
        if (eng::Prefs::InTransaction()) {
            // The step commits this event; what was logged before goes ahead of it.
            m_writer.PushWaitingRows();
            for (std::size_t i = 0; i < m_frame.RowCount(); ++i) {
                eng::Prefs::QueuePush(OUTBOX, m_frame.Row(i));
            }
            m_frame.ClearRows();
            eng::Prefs::QueuePush(OUTBOX, m_line);
        } else {
            m_frame.AddRow(m_line);
        }
    }
    return m_line;
}

std::string_view AnalyticsSink::Write(std::string_view service, std::string_view name)
{
    BeginLine(service, name);
    return EndLine(service);
}

bool AnalyticsSink::HasFolder() const
{
    return m_folder ? !m_folder->empty() : !eng::Platform::DataDir().empty();
}

void AnalyticsSink::FollowFolder()
{
    // A folder set explicitly wins; otherwise the writer is told only when the data folder has
    // changed, since setting its folder drains it and closes its files.
    if (!m_folder && eng::Platform::DataDir() != m_followedDataDir) {
        m_followedDataDir = eng::Platform::DataDir();
        m_writer.SetFolder(Folder());
    }
}

void AnalyticsSink::SetFolder(std::optional<std::filesystem::path> folder)
{
    Drain();
    m_folder = std::move(folder);
    // Remembered even for an explicit folder, so that the next FollowFolder does not set an
    // unchanged default again.
    m_followedDataDir = eng::Platform::DataDir();
    m_writer.SetFolder(Folder());
}

std::filesystem::path AnalyticsSink::Folder() const
{
    if (m_folder) {
        return *m_folder;
    }
    const std::filesystem::path& dataDir = eng::Platform::DataDir();
    return dataDir.empty() ? std::filesystem::path() : dataDir / FOLDER;
}

std::filesystem::path AnalyticsSink::FileOf(std::string_view service) const
{
    const std::filesystem::path folder = Folder();
    return folder.empty() ? folder : folder / (std::string(service) + ".jsonl");
}

void AnalyticsSink::SetOutboxEnabled(bool enabled)
{
    if (!enabled) {
        Drain();
    } else if (!m_outbox) {
        // The folder comes first because the writer restores nothing without one. The prefix lets
        // it leave out this run's own rows.
        FollowFolder();
        m_writer.RestoreLines(m_idPrefix);
    }
    m_outbox = enabled;
}

void AnalyticsSink::Flush()
{
    if (eng::Prefs::InTransaction()) {
        return;  // the step's rows are not committed yet, so neither may their lines be written
    }
    FollowFolder();
    m_writer.Hand(m_frame);
}

bool AnalyticsSink::Drain(std::optional<std::chrono::milliseconds> limit)
{
    Flush();
    return m_writer.Drain(limit);
}

// Rows still in the frame's batch plus those handed over but not yet committed by the writer.
std::size_t AnalyticsSink::PendingOutboxCount() const { return m_frame.RowCount() + m_writer.UncommittedRows(); }

void AnalyticsSink::SetBackgroundWriting(bool background)
{
    Drain();
    m_writer.SetThreaded(background);
}

void AnalyticsSink::Close()
{
    Drain();
    m_writer.Stop();
}

}  // namespace Quorzy
