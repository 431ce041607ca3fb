#pragma once

#include <map>
#include <optional>
#include <string>

#include "Services/Ads/AdImpression.h"
#include "Services/Ads/AdLoadError.h"
#include "Services/Internal/QZEvent.h"

namespace Quorzy {

// The desktop stand-in of the advert network behind the mediation SDK: an advert unit asked to load gets
// an advert (or an error) after a latency, as often as the fill rate says, and the next few loads can be
// made to fail (--ad-fill, --ad-latency, --ad-fail-next). A loaded advert waits until it is taken for
// showing; every shown advert is paid a small simulated revenue.
class DesktopAdNetwork {
public:
    enum class Format { Interstitial, Rewarded, Banner };

    static constexpr const char* NETWORK_NAME = "DesktopHouseAds";
    static constexpr int NO_FILL = 204;
    static constexpr int NETWORK_ERROR = -1009;
    static constexpr int ALREADY_LOADING = -23;

    struct Settings {
        double fillRate = 1.0;  // share of loads that get an advert, 0 to 1
        double latency = 0.5;   // seconds a load takes
        int failNext = 0;       // this many loads fail first, whatever the fill rate
    };

    static DesktopAdNetwork& Instance();

    void Configure(const Settings& settings);
    const Settings& GetSettings() const { return m_settings; }

    // Starts loading an advert for the unit; OnLoaded or OnLoadFailed follows once the latency has passed
    // (a load already under way for the unit reports ALREADY_LOADING at once, an advert already loaded
    // reports loaded again).
    void Load(Format format, const std::string& adUnitId);
    bool IsLoading(const std::string& adUnitId) const;
    bool IsReady(const std::string& adUnitId) const;
    // Takes the loaded advert for showing; nothing when none is loaded. The impression carries what the
    // network pays for it.
    std::optional<AdImpression> Take(const std::string& adUnitId, const std::string& placement);

    // Completes the loads whose time has come; `now` in seconds of unscaled game time.
    void Update(double now);
    // Update with the game's clock.
    void Update();
    // Forgets every load and advert (tests).
    void Reset();

    Bundles::Internal::QZEvent<const std::string&> OnLoaded;
    Bundles::Internal::QZEvent<const std::string&, const AdLoadError&> OnLoadFailed;

    // What one impression of the format pays, in US dollars.
    static double RevenueOf(Format format);
    static const char* FormatName(Format format);

private:
    struct Unit {
        Format format = Format::Interstitial;
        std::optional<double> loadingUntil;
        bool loaded = false;
    };

    Settings m_settings;
    std::map<std::string, Unit, std::less<>> m_units;
    double m_now = 0.0;
};

}  // namespace Quorzy
