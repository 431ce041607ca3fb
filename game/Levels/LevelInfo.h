#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Board/LevelContainer.h"
#include "Levels/LevelType.h"

// The saved play state of one main level or one challenge day, written to the store the moment a
// value changes, plus what the current attempt knows in memory. The board manager owns one per
// level (keyed by level number or date code) and hands it around the bus by pointer, so it is
// neither copied nor moved.
class LevelInfo {
public:
    static constexpr std::string_view LEVEL_CONTIUNE = "LEVEL_CONTIUNE";
    static constexpr std::string_view LEVEL_PASS = "LEVEL_PASS";
    static constexpr std::string_view HEART = "HEART";

    // Where a level's container comes from: (level type, main level number or date code). The board
    // manager installs its own lookup at start-up; LevelInfo asks it once per object and keeps the
    // answer.
    using ContainerSource = std::function<LevelContainer(::LevelType levelType, std::int32_t level)>;
    static void SetContainerSource(ContainerSource source);

    // Reads the three saved values of this level, with their defaults.
    LevelInfo(::LevelType _levelType, std::int32_t _level);
    LevelInfo(const LevelInfo&) = delete;
    LevelInfo& operator=(const LevelInfo&) = delete;

    const ::LevelType LevelType;
    // Main level number, or the date code of a challenge day.
    const std::int32_t level;

    // An attempt is under way and can be resumed from the saved gecko state.
    bool Contiune() const { return m_contiune; }
    void SetContiune(bool value);
    std::int32_t Heart() const { return m_heart; }
    void SetHeart(std::int32_t value);
    // Won at least once; nothing clears it.
    bool Pass() const { return m_pass; }
    void SetPass(bool value);

    // A half-played attempt that may go on: hearts left and the continue flag set.
    bool CanContiune() const { return m_heart > 0 && m_contiune; }

    // The current attempt ran out of hearts; kept for this run only.
    void Failed() { isFailed = true; }
    bool IsFailed() const { return isFailed; }

    // A fresh attempt: not continuing, full hearts. Pass stays.
    void ClearData();
    // Writes all three saved values again.
    void SaveData() const;

    // The level's container, looked up on the first call and kept. Without a source installed the
    // answer is an empty container (no level data), logged, and the lookup is tried again next time.
    const LevelContainer& GetLevelContainer();

    // "LEVEL_{type}_{level}_{key}", e.g. "LEVEL_Main_12_HEART".
    std::string GetSaveKey(std::string_view key) const;
    // The same key for any level, without reading its record.
    static std::string SaveKeyOf(::LevelType levelType, std::int32_t level, std::string_view key);

private:
    bool m_contiune = false;
    std::int32_t m_heart;
    bool m_pass = false;
    bool isFailed = false;
    std::optional<LevelContainer> levelContainer;
};
