#pragma once

#include <string>

namespace Quorzy {

// Why an advert did not load, as the advert network reports it.
struct AdLoadError {
    int code = 0;
    std::string message;
};

}  // namespace Quorzy
