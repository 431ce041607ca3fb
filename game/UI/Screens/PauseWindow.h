#pragma once

#include "UI/Framework/BaseWindowWrapper.h"

// A window with nothing of its own; nothing in the game opens it yet.
class PauseWindow : public BaseWindowWrapper<PauseWindow> {
    ENG_COMPONENT("PauseWindow")
};
