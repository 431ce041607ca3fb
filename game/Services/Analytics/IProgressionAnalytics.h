#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Quorzy {

// The progression-analytics service: level progressions, colon-named design events and advert events.
class IProgressionAnalytics {
public:
    enum class ProgressionStatus { Start, Complete, Fail };
    enum class AdAction { Show };
    enum class AdKind { Interstitial, RewardedVideo, Banner };
    using Fields = std::map<std::string, std::string>;

    virtual ~IProgressionAnalytics() = default;

    // Starts the service; events sent before are dropped (with a warning), as the service itself does.
    virtual void Initialize(std::string_view gameKey, std::string_view secretKey) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetBuildAllPlatforms(std::string_view build) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                     std::string_view progression02, std::string_view progression03,
                                     const Fields& customFields, bool mergeFields) = 0;
    virtual void AddDesignEvent(std::string_view eventId) = 0;
    virtual void AddAdEvent(AdAction action, AdKind kind, std::string_view network, std::string_view placement) = 0;
};

}  // namespace Quorzy
