/*
 * Replaces spdlog's default logger with one that writes to a string, and restores the earlier
 * logger at the end of its scope, so a test can check what was logged meanwhile.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

// Collects what is logged while it lives, one "<level> <message>" line each.
class LogCapture {
public:
    LogCapture() : m_previous(spdlog::default_logger())
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(m_out);
        auto logger = std::make_shared<spdlog::logger>("capture", std::move(sink));
        logger->set_pattern("%l %v");
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(std::move(logger));
    }
    // The body runs before m_out is destroyed, so the default logger stops using the sink while
    // its stream still exists.
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return m_out.str(); }

    // An error line containing every given piece.
    bool HasError(std::string_view piece = {}) const
    {
        std::istringstream lines(m_out.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("error ", 0) == 0 && line.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::ostringstream m_out;
    std::shared_ptr<spdlog::logger> m_previous;
};
