#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>
#include <spdlog/logger.h>

// Routes the default logger into memory while it lives, so a test can look at what was logged.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    void Clear();

    // Every line as "<level> <message>" ("error Failed ..."), one per text line.
    std::string Text() const;
    // The texts of the lines at error level and above.
    std::vector<std::string> Errors() const;
    // The texts of the lines at warning level and above.
    std::vector<std::string> Problems() const;

    bool Contains(std::string_view piece) const;
    // Lines containing the piece.
    int Count(std::string_view piece) const;
    // An error line containing the piece (any error without one).
    bool HasError(std::string_view piece = {}) const;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
