/*
 * Swaps spdlog's default logger for one that keeps messages in memory, and puts the earlier logger
 * back on destruction. The sink appends under its base class's mutex, while the readers go to the
 * list without it, so read only when no other thread is logging.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

// Routes the default logger into a list for the lifetime of the object, so a test can look at what was logged.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    // The old default is fetched here, before the body replaces it.
    LogCapture() : m_sink(std::make_shared<Sink>()), m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        // A new spdlog logger starts at info, which would drop debug and trace lines.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_sink->lines; }
    void Clear() { m_sink->lines.clear(); }

    bool Contains(std::string_view part) const
    {
        for (const Line& line : m_sink->lines) {
            if (line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const Line& line : m_sink->lines) {
            // Levels rise with severity, so warnings are returned too.
            if (line.level >= spdlog::level::warn) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::vector<Line> lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            // The payload is a view that ends with the call, so its bytes are copied.
            lines.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
        }
        void flush_() override {}
    };

    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
