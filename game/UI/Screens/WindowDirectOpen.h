#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"

// Opens one window by name once start-up is done (--open-window), for windows the game's flow never opens.
class WindowDirectOpen : public eng::Component {
    ENG_COMPONENT("WindowDirectOpen")
public:
    static void Request(std::string name);

    std::string windowName;

    void Start() override;
};
