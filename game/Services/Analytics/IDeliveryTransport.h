#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quorzy {

// Carries one batch of analytics events to the server at a time, without ever making the caller wait:
// Send hands the request over, Poll tells once whether it arrived. A build without threads can put an
// implementation here that works another way.
class IDeliveryTransport {
public:
    struct Request {
        std::string url;
        std::string body;  // JSON
        std::vector<std::string> headers;
    };
    struct Result {
        long httpStatus = 0;  // 0 when no answer came
        std::string error;
        bool Acknowledged() const { return httpStatus >= 200 && httpStatus < 300; }
    };

    virtual ~IDeliveryTransport() = default;

    // At most one request is under way; Send while one is gives the earlier one up.
    virtual void Send(Request request) = 0;
    // The result of the request under way once it has one, else nothing. Main thread, never blocks.
    virtual std::optional<Result> Poll() = 0;
    // Gives up what is under way and lets go of the transport's resources.
    virtual void Shutdown() {}
};

}  // namespace Quorzy
