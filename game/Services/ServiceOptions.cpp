/*
 * Copies the services' part of the parsed command line into one process-wide object and hands the
 * advert values on to the desktop network.
 */
#include "Services/ServiceOptions.h"

#include "Frame/GameOptions.h"
#include "Services/Ads/DesktopAdNetwork.h"

namespace Quorzy {

ServiceOptions& ServiceOptions::Current()
{
    static ServiceOptions options;
    return options;
}

void ApplyServiceOptions(const GameOptions& options)
{
    ServiceOptions& services = ServiceOptions::Current();
    services.devMode = options.dev;
    // Scripts and tests drive headless runs; nobody is there to answer unless --consent ask says so.
    services.consent = options.headless ? ServiceOptions::Consent::Decline : ServiceOptions::Consent::Ask;
    // An explicit choice replaces the default above, headless or not; a text that matches none of
    // the four leaves that default standing.
    if (options.consent == "ask") {
        services.consent = ServiceOptions::Consent::Ask;
    } else if (options.consent == "accept") {
        services.consent = ServiceOptions::Consent::Accept;
    } else if (options.consent == "decline") {
        services.consent = ServiceOptions::Consent::Decline;
    } else if (options.consent == "never-answer") {
        services.consent = ServiceOptions::Consent::NeverAnswer;
    }
    if (options.installSource) {
        services.installSource = *options.installSource;
    }
    // Copied even when absent, so a second call without an endpoint clears the earlier one, while
    // the advert values below keep what they had.
    services.analyticsEndpoint = options.analyticsEndpoint;
    services.adFill = options.adFill.value_or(services.adFill);
    services.adLatency = options.adLatency.value_or(services.adLatency);
    services.adFailNext = options.adFailNext.value_or(services.adFailNext);
    DesktopAdNetwork::Instance().Configure({services.adFill, services.adLatency, services.adFailNext});
}

}  // namespace Quorzy
