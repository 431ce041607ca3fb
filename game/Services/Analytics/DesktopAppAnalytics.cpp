/*
 * Turns app-analytics events into lines handed to the shared AnalyticsSink under its APP service.
 * The dependency check takes the sink's folder, tries a small write there in a background task and
 * passes the resulting status to the caller's callback. Logging does not wait for that check or
 * look at its result, so events may be sent before it ends.
 */
#include "Services/Analytics/DesktopAppAnalytics.h"

#include <filesystem>
#include <fstream>

#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Internal/QZBackgroundTask.h"

namespace Quorzy {

const char* ToString(IAppAnalytics::DependencyStatus status)
{
    switch (status) {
    case IAppAnalytics::DependencyStatus::Available: return "Available";
    case IAppAnalytics::DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case IAppAnalytics::DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case IAppAnalytics::DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case IAppAnalytics::DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "?";
}

namespace {

// The service needs a folder it can write to; without a data folder it keeps to the outbox.
IAppAnalytics::DependencyStatus CheckFolder(const std::filesystem::path& folder)
{
    if (folder.empty()) {
        return IAppAnalytics::DependencyStatus::Available;
    }
    std::error_code ec;
    // The error_code overload keeps a failure from throwing. The code is not read here, because a
    // folder that could not be made shows up when the probe file fails to open.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path probe = folder / ".app-analytics-check";
    {
        // The inner scope closes the stream before the remove below, since some platforms refuse
        // to delete an open file. A stream that never opened also fails the flush test.
        std::ofstream out(probe, std::ios::trunc);
        out << "ok";
        if (!out.flush()) {
            return IAppAnalytics::DependencyStatus::UnavailableMissing;
        }
    }
    std::filesystem::remove(probe, ec);
    return IAppAnalytics::DependencyStatus::Available;
}

}  // namespace

void DesktopAppAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done)
{
    // The path is copied before the task starts, so the worker does not reach into the sink.
    const std::filesystem::path folder = AnalyticsSink::Instance().Folder();
    Bundles::Internal::QZBackgroundTask::Run<DependencyStatus>([folder] { return CheckFolder(folder); },
                                                               std::move(done));
}

void DesktopAppAnalytics::LogEvent(std::string_view name)
{
    AnalyticsSink::Instance().Write(AnalyticsSink::APP, name);
}

void DesktopAppAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters)
{
    AnalyticsSink::Instance().Write(AnalyticsSink::APP, name, [&](AnalyticsValues& values) {
        for (const AnalyticsParameter& parameter : parameters) {
            values.Add(parameter.Name(), parameter.GetValue());
        }
    });
}

}  // namespace Quorzy
