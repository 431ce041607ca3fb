#include "Levels/LevelInfo.h"

#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "engine/store/Prefs.h"
#include "Levels/LevelConstants.h"

namespace {

LevelInfo::ContainerSource& Source()
{
    static LevelInfo::ContainerSource source;
    return source;
}

// Shown when no lookup is installed yet; never cached.
const LevelContainer& EmptyContainer()
{
    static const LevelContainer empty;
    return empty;
}

}  // namespace

void LevelInfo::SetContainerSource(ContainerSource source) { Source() = std::move(source); }

LevelInfo::LevelInfo(::LevelType _levelType, std::int32_t _level)
    : LevelType(_levelType), level(_level), m_heart(LevelConstants::MaxLives)
{
    m_contiune = LocalSave::GetBool(GetSaveKey(LEVEL_CONTIUNE), false);
    m_heart = LocalSave::GetInt(GetSaveKey(HEART), LevelConstants::MaxLives);
    m_pass = LocalSave::GetBool(GetSaveKey(LEVEL_PASS), false);
    // No play ever raises the hearts above a full set; more can only come from a damaged store,
    // and the heart panel has no slot for them.
    if (m_heart > LevelConstants::MaxLives) {
        spdlog::error("LevelInfo: {} holds {} hearts, more than {}; a full set is used", GetSaveKey(HEART), m_heart,
                      LevelConstants::MaxLives);
        m_heart = LevelConstants::MaxLives;
    }
}

// A value back at its default is removed rather than written: it reads the same, and a player's store does
// not keep three keys for every level ever played.
void LevelInfo::SetContiune(bool value)
{
    m_contiune = value;
    LocalSave::SetBoolOrDelete(GetSaveKey(LEVEL_CONTIUNE), m_contiune, false);
}

void LevelInfo::SetHeart(std::int32_t value)
{
    m_heart = value;
    LocalSave::SetIntOrDelete(GetSaveKey(HEART), m_heart, LevelConstants::MaxLives);
}

void LevelInfo::SetPass(bool value)
{
    m_pass = value;
    LocalSave::SetBoolOrDelete(GetSaveKey(LEVEL_PASS), m_pass, false);
}

void LevelInfo::ClearData()
{
    const eng::Prefs::Transaction step;
    SetContiune(false);
    SetHeart(LevelConstants::MaxLives);
}

void LevelInfo::SaveData() const
{
    const eng::Prefs::Transaction step;
    LocalSave::SetBoolOrDelete(GetSaveKey(LEVEL_CONTIUNE), m_contiune, false);
    LocalSave::SetIntOrDelete(GetSaveKey(HEART), m_heart, LevelConstants::MaxLives);
    LocalSave::SetBoolOrDelete(GetSaveKey(LEVEL_PASS), m_pass, false);
}

const LevelContainer& LevelInfo::GetLevelContainer()
{
    if (levelContainer) {
        return *levelContainer;
    }
    const ContainerSource& source = Source();
    if (!source) {
        spdlog::error("LevelInfo: no level lookup is installed; {} {} has no container", ToString(LevelType), level);
        return EmptyContainer();
    }
    levelContainer = source(LevelType, level);
    return *levelContainer;
}

std::string LevelInfo::GetSaveKey(std::string_view key) const { return SaveKeyOf(LevelType, level, key); }

std::string LevelInfo::SaveKeyOf(::LevelType levelType, std::int32_t level, std::string_view key)
{
    return fmt::format("LEVEL_{}_{}_{}", ToString(levelType), level, key);
}
