#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class Label;
}  // namespace eng

// The player's own records, read from the saved progress each time the panel opens.
class LeaderPanel {
public:
    struct Records {
        std::int32_t levelsPassed = 0;
        std::int32_t highestLevel = 1;
        std::int32_t challengeDays = 0;
        std::int32_t longestStreak = 0;
    };
    // Main levels passed up to the highest one reached; challenge days passed from the first day to today,
    // and the longest run of consecutive passed days among them.
    static Records ReadRecords();

    explicit LeaderPanel(eng::GameObject& go);
    void SetOpen(bool open);
    void Refresh();

    eng::GameObject* go() const { return m_go.Get(); }

private:
    eng::Ref<eng::GameObject> m_go;
    // Records/<row>/TetValue in the order of Records.
    std::array<eng::Ref<eng::Label>, 4> m_values;
};
