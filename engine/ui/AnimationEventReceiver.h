#pragma once

#include <string>

namespace eng {

// A component on an animator's object that hears the events of its clips ({"time", "name"} entries).
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

}  // namespace eng
