/*
 * Replaces spdlog's default logger with one that stores messages, and puts the old one back at the
 * end. A log call reaches the Sink, which appends to a list; Lines copies that list under its
 * lock, and the other queries search such a copy. Captures may be nested if they end in reverse
 * order, because each restores the logger it found.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

// Routes spdlog to memory for the life of the object, so tests can see what was logged.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture() : m_sink(std::make_shared<Sink>()), m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        // At spdlog's default level, info, debug and trace messages would not reach the sink.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(std::move(logger));
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const Line& line : Lines()) {
            if (line.level == spdlog::level::err) {
                out.push_back(line.text);
            }
        }
        return out;
    }

    std::vector<Line> Lines() const
    {
        // The copy is made under the lock, so other threads may go on logging while the caller
        // walks the result.
        const std::lock_guard<std::mutex> lock(m_sink->linesMutex);
        return m_sink->lines;
    }

    bool Logged(std::string_view fragment) const
    {
        for (const Line& line : Lines()) {
            if (line.text.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string All() const
    {
        std::string all;
        for (const Line& line : Lines()) {
            all += line.text;
            all += '\n';
        }
        return all;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        // Needed besides the mutex in base_sink, which readers such as Lines do not take.
        mutable std::mutex linesMutex;
        std::vector<Line> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            const std::lock_guard<std::mutex> lock(linesMutex);
            // The payload only points into the caller's buffer, so the text has to be copied.
            lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}
    };

    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
