/*
 * Filters the bundle's messages by its own level and passes the rest to spdlog. Two switches apply
 * in turn: g_level decides per message, while DisableLogs silences spdlog as a whole, errors
 * included, and keeps the former level for EnableLogs to restore.
 */
#include "Services/Internal/QZLog.h"

#include <spdlog/spdlog.h>

namespace Quorzy::Bundles::Internal {

namespace {

QZLogLevel g_level = QZLogLevel::DEBUG;
// The engine logger's level while it is switched off, to give back when it is switched on again.
bool g_disabled = false;
spdlog::level::level_enum g_levelBeforeDisable = spdlog::level::info;

}  // namespace

void QZLog::Initialize(QZLogLevel level)
{
    g_level = level;
    // Setting a level also ends an earlier DisableLogs.
    EnableLogs();
}

QZLogLevel QZLog::Level() { return g_level; }

void QZLog::EnableLogs()
{
    if (g_disabled) {
        spdlog::set_level(g_levelBeforeDisable);
        g_disabled = false;
    }
}

void QZLog::DisableLogs()
{
    // Without this check a second call would save off as the level to go back to, and EnableLogs
    // would leave the log silent.
    if (!g_disabled) {
        g_levelBeforeDisable = spdlog::default_logger_raw()->level();
        spdlog::set_level(spdlog::level::off);
        g_disabled = true;
    }
}

bool QZLog::IsLogsEnabled() { return !g_disabled; }

void QZLog::Log(std::string_view tag, std::string_view message)
{
    if (g_level == QZLogLevel::DEBUG) {
        spdlog::info("{}", Format(tag, message));
    }
}

void QZLog::LogW(std::string_view tag, std::string_view message)
{
    if (g_level != QZLogLevel::ERROR) {
        spdlog::warn("{}", Format(tag, message));
    }
}

void QZLog::LogE(std::string_view tag, std::string_view message) { spdlog::error("{}", Format(tag, message)); }

std::string QZLog::Format(std::string_view tag, std::string_view message)
{
    std::string line;
    // The fixed parts take 15 characters, 11 for TAG and 4 for the spaces, slash and colon, so 16
    // is enough.
    line.reserve(16 + tag.size() + message.size());
    line += ' ';
    line += TAG;
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    return line;
}

}  // namespace Quorzy::Bundles::Internal
