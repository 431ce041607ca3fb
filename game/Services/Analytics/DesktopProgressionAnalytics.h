/*
 * Declares the desktop progression service, whose state is a started flag and a build text.
 * Initialize has to come before the event methods, which check the flag through Ready. The build
 * text can be set at any time; it is kept here for Build to return and is not added to the event
 * lines.
 */
#pragma once

#include <string>

#include "Services/Analytics/IProgressionAnalytics.h"

namespace Quorzy {

// Records progression-analytics events as lines of the "progression" service (AnalyticsSink).
class DesktopProgressionAnalytics : public IProgressionAnalytics {
public:
    void Initialize(std::string_view gameKey, std::string_view secretKey) override;
    bool IsInitialized() const override { return m_initialized; }
    void SetBuildAllPlatforms(std::string_view build) override;
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression01, std::string_view progression02,
                             std::string_view progression03, const Fields& customFields, bool mergeFields) override;
    void AddDesignEvent(std::string_view eventId) override;
    void AddAdEvent(AdAction action, AdKind kind, std::string_view network, std::string_view placement) override;

    const std::string& Build() const { return m_build; }

private:
    bool Ready(std::string_view what) const;

    bool m_initialized = false;
    std::string m_build;
};

}  // namespace Quorzy
