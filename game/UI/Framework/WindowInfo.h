#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "UI/Framework/OpenAnimType.h"
#include "UI/Framework/WindowType.h"

// The design-time settings of one window, authored on its template; the game only reads them.
// Prefab settings: windowType, openAnimType, closeAnimType (names or numbers), animTime, closeOnEmpty, mask,
// defaultPos, openPos ([x, y, z]), group, back ("Pass", "Close" or "Block").
// What the back gesture (Esc on the desktop) does to an open window: passes it to the window below, closes
// this one, or is used up here (a transition or a loading screen in progress).
enum class BackAction { Pass = 0, Close = 1, Block = 2 };

class WindowInfo : public eng::Component {
    ENG_COMPONENT("WindowInfo")

public:
    void Load(const nlohmann::json& settings) override;

    WindowType windowType = WindowType::Normal;
    OpenAnimType openAnimType = OpenAnimType::None;
    OpenAnimType closeAnimType = OpenAnimType::None;
    float animTime = 0.3f;
    bool closeOnEmpty = false;
    bool mask = false;
    glm::vec3 defaultPos{0.0f};
    glm::vec3 openPos{0.0f};
    int group = 0;
    BackAction back = BackAction::Pass;
};
