#pragma once

#include <string>
#include <string_view>

#include "Services/Internal/QZLogLevel.h"

namespace Quorzy::Bundles::Internal {

// The services bundle's levelled logger. Lines read " QZSDKBundle/<tag>: <message>" and go to the
// engine's log; it never fails.
class QZLog {
public:
    static constexpr const char* TAG = "QZSDKBundle";

    static void Initialize(QZLogLevel level);
    static QZLogLevel Level();

    // The engine's logger for the whole process.
    static void EnableLogs();
    static void DisableLogs();
    static bool IsLogsEnabled();

    static void Log(std::string_view tag, std::string_view message);   // at DEBUG
    static void LogW(std::string_view tag, std::string_view message);  // at WARNING and DEBUG
    static void LogE(std::string_view tag, std::string_view message);  // always

    static std::string Format(std::string_view tag, std::string_view message);
};

}  // namespace Quorzy::Bundles::Internal
