#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Levels/LevelType.h"

// The saved play state of one gecko of one level: whether it has left the board and whether it has
// already cost a heart. Every change is written at once; a cleared flag leaves no key behind.
class GeckoInfo {
public:
    static constexpr std::string_view ESCAPE = "ESCAPE";
    static constexpr std::string_view DODAMAGE = "DODAMAGE";

    // Reads both flags from the store.
    GeckoInfo(std::int32_t index, std::int32_t level, ::LevelType levelType);

    bool Escape() const { return m_escape; }
    void SetEscape(bool value);
    bool DoDamage() const { return m_dodamage; }
    void SetDoDamage(bool value);

    std::int32_t Index() const { return m_index; }
    std::int32_t Level() const { return m_level; }
    ::LevelType LevelType() const { return m_levelType; }

    // Both flags false, written.
    void ClearData();
    // Both flags written again.
    void SaveData() const;

    // "GECKO_{type}_{level}_{index}_{suffix}", e.g. "GECKO_Main_12_3_ESCAPE".
    std::string GetSaveKey(std::string_view suffix) const;

private:
    bool m_escape = false;
    bool m_dodamage = false;
    std::int32_t m_index;
    std::int32_t m_level;
    ::LevelType m_levelType;
};
