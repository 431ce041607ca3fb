#pragma once

#include <cstdint>

#include "engine/core/ComponentRegistry.h"
#include "Frame/BroadcastCallBack.h"
#include "Levels/LevelType.h"

// Starts one level straight onto the board once start-up is done, through GameStart as the home and
// calendar screens do. Until a battle camera frames the board, it places a plain top-down camera itself.
class LevelDirectStart : public eng::Component {
    ENG_COMPONENT("LevelDirectStart")
public:
    // level: a main level number, or the date code of a challenge day.
    static void Request(LevelType levelType, std::int32_t level);
    // A requested level has not been started yet.
    static bool Pending() { return s_pending > 0; }

    LevelType levelType = LevelType::Main;
    std::int32_t level = 1;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnInitCamera(const SendArgs& objs);

    static inline int s_pending = 0;
    bool m_started = false;
    bool m_listening = false;
    int m_frames = 0;
};
