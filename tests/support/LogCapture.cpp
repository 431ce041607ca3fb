/*
 * Replaces spdlog's default logger with one that writes to a sink in memory, and puts the previous
 * logger back at the end. The queries all work on the copy that Lines returns, so they search a
 * snapshot while other threads may go on logging.
 */
#include "support/LogCapture.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Line> Copy() const
    {
        const std::lock_guard<std::mutex> lock(m_linesMutex);
        return m_lines;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(m_linesMutex);
        m_lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        const std::lock_guard<std::mutex> lock(m_linesMutex);
        // The payload is only a view into the message being logged, so the text is copied.
        m_lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    // The base class takes its own mutex around logging and flushing, but Copy and Clear are
    // called from outside it, so the lines need a lock that all three share.
    mutable std::mutex m_linesMutex;
    std::vector<Line> m_lines;
};

LogCapture::LogCapture() : m_sink(std::make_shared<Sink>()), m_previous(spdlog::default_logger())
{
    auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
    // A new spdlog logger starts at info level, which would drop debug and trace lines.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

LogCapture::~LogCapture() { spdlog::set_default_logger(m_previous); }

std::vector<LogCapture::Line> LogCapture::Lines() const { return m_sink->Copy(); }

void LogCapture::Clear() { m_sink->Clear(); }

std::string LogCapture::Text() const
{
    std::string text;
    for (const Line& line : Lines()) {
        const auto level = spdlog::level::to_string_view(line.level);
        text.append(level.data(), level.size());
        text += ' ';
        text += line.text;
        text += '\n';
    }
    return text;
}

namespace {

std::vector<std::string> AtLeast(const std::vector<LogCapture::Line>& lines, spdlog::level::level_enum level)
{
    std::vector<std::string> out;
    for (const LogCapture::Line& line : lines) {
        // off is the highest value of the enumeration and would otherwise pass as worse than
        // critical.
        if (line.level >= level && line.level != spdlog::level::off) {
            out.push_back(line.text);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> LogCapture::Errors() const { return AtLeast(Lines(), spdlog::level::err); }

std::vector<std::string> LogCapture::Problems() const { return AtLeast(Lines(), spdlog::level::warn); }

bool LogCapture::Contains(std::string_view piece) const { return Count(piece) > 0; }

int LogCapture::Count(std::string_view piece) const
{
    int count = 0;
    for (const Line& line : Lines()) {
        // A line counts once however often it holds the piece, and an empty piece matches every
        // line.
        count += line.text.find(piece) != std::string::npos ? 1 : 0;
    }
    return count;
}

bool LogCapture::HasError(std::string_view piece) const
{
    for (const std::string& text : Errors()) {
        // An empty piece is found in any text, so the default argument asks for any error at all.
        if (text.find(piece) != std::string::npos) {
            return true;
        }
    }
    return false;
}
